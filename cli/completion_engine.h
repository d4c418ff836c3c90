#pragma once
// The engine of shell completion, behind the hidden request command the scripts call:
//   <program> __complete <words typed so far...> <partial word>
// which prints one candidate per line ("value" or "value\tdescription") and then ":<directive>".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace ferno::cli {

// Bits of the directive line; the shell scripts act on them.
enum CompletionDirective : unsigned {
  kCompDefault = 0,        // fall back to file names when there are no candidates
  kCompError = 1,          // something went wrong; offer nothing
  kCompNoSpace = 2,        // no space after the completed word
  kCompNoFileComp = 4,     // never fall back to file names
  kCompFilterFileExt = 8,  // candidates are file extensions to filter by
  kCompFilterDirs = 16,    // complete directory names only
  kCompKeepOrder = 32,     // keep the candidates in the given order
};

inline constexpr std::string_view kCompleteCommand = "__complete";            // with descriptions
inline constexpr std::string_view kCompleteNoDescCommand = "__completeNoDesc";  // names only

struct CompletionResult {
  std::vector<std::string> candidates;  // "value" or "value\tdescription"
  unsigned directive = kCompDefault;
};

// Candidates for `toComplete`, given the words before it (without the program name), starting from
// `root`: subcommands, flag names, flag values from completion functions, positional values.
// Hidden commands and hidden flags are never offered.
CompletionResult complete(Command& root, const std::vector<std::string>& words, std::string_view toComplete,
                          bool withDescriptions = true);

// The request command (hidden, flag parsing off); executing a root adds it when the first word asks
// for it, so callers rarely need this.
std::unique_ptr<Command> newCompleteRequestCommand(std::string_view name);

}  // namespace ferno::cli
