#pragma once
// "Did you mean this?" candidates for a mistyped command name.
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace ferno::cli::detail {

// Available children of `parent` whose name is within two edits of `typed` or starts with it
// (ignoring case), in name order.
std::vector<std::string> suggestionsFor(const Command& parent, std::string_view typed);

}  // namespace ferno::cli::detail
