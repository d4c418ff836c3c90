#pragma once
// Standard checks of a command's positional arguments, for Command::setArgsValidator.
#include <cstddef>

#include "cli/command.h"

namespace ferno::cli {

// Any arguments (the default).
ArgsValidator arbitraryArgs();
// None: unknown command "x" for "vorn keys".
ArgsValidator noArgs();
// Exactly n: accepts 1 arg(s), received 2
ArgsValidator exactArgs(std::size_t n);
// At least n: requires at least 1 arg(s), only received 0
ArgsValidator minimumNArgs(std::size_t n);
// At most n: accepts at most 1 arg(s), received 2
ArgsValidator maximumNArgs(std::size_t n);
// Between min and max: accepts between 1 and 2 arg(s), received 3
ArgsValidator rangeArgs(std::size_t min, std::size_t max);
// Each argument one of the command's valid args: invalid argument "x" for "vorn keys"
ArgsValidator onlyValidArgs();

}  // namespace ferno::cli
