#pragma once
// The root's global flags read by name from any command; a root without the flag (or with one of
// another kind) reads as empty or false, so commands also run under a bare test root.
#include <string>
#include <string_view>

#include "cli/command.h"

namespace ferno::cli {

std::string rootStringFlag(const Command& cmd, std::string_view name);
bool rootBoolFlag(const Command& cmd, std::string_view name);

}  // namespace ferno::cli
