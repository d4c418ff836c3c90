#pragma once
// Standard checks of a command's positional arguments, for Command::setArgsValidator.
#include <cstddef>

#include "cli/command.h"

namespace ferno::cli {

// None: unknown command "x" for "vorn keys".
ArgsValidator noArgs();
// Exactly n: accepts 1 arg(s), received 2
ArgsValidator exactArgs(std::size_t n);
// At least n: requires at least 1 arg(s), only received 0
ArgsValidator minimumNArgs(std::size_t n);

}  // namespace ferno::cli
