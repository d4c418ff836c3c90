#pragma once
// Reading an argument list against the command tree: which command the words name, and which
// tokens are flags (with their values) or positional arguments.
#include <string>
#include <vector>

#include "cli/command.h"
#include "support/out_stream.h"

namespace ferno::cli::detail {

struct Target {
  Command* command = nullptr;
  std::vector<std::string> rest;  // the arguments without the words that named the command
};

// Follows the leading positional words down the tree from `root`, skipping flags (and the values
// of flags known to take one; an unknown flag written without "=" is taken to have one unless the
// next word names a subcommand).
Target findTarget(Command& root, const std::vector<std::string>& args);

// Whether `token` (a flag) leaves its value to the next argument when read on `cmd`.
bool flagTakesNextArgument(const Command& cmd, const std::string& token);

struct ParseOptions {
  OutStream* notices = nullptr;  // deprecation notices; none when nullptr
  bool lenient = false;             // skip unknown flags and bad values instead of failing
};

// Sets the flags of `cmd` from `tokens` and returns the positional arguments.
Result<std::vector<std::string>> parseFlags(Command& cmd, const std::vector<std::string>& tokens,
                                            const ParseOptions& options);

}  // namespace ferno::cli::detail
