#pragma once
// Flags as help texts show them.
#include <string>
#include <vector>

namespace ferno::cli {

class Flag;

// A flag's help as shown in help texts: its usage, then "(default ...)" unless the default is the
// kind's zero value, then "(DEPRECATED: ...)" for a deprecated flag.
std::string flagHelpText(const Flag& flag);

// Help lines for the given flags (sorted by name, hidden ones left out), aligned in two columns:
//   -o, --output string   Output format (default "table")
//       --debug           Print details
// Every line ends with a newline; empty when there is nothing to show.
std::string flagUsages(const std::vector<Flag*>& flags);

}  // namespace ferno::cli
