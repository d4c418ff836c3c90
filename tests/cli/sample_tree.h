#pragma once
// A small command tree shaped like the program's: a root with persistent flags and groups, a group
// command with operation commands, hidden and deprecated parts, and string streams to read back.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "support/out_stream.h"

namespace ferno::cli::testing {

struct SampleTree {
  std::unique_ptr<Command> root;
  ferno::StringOutStream out;
  ferno::StringOutStream err;
  std::vector<std::string> ran;  // "path arg1 arg2" of each run step that ran

  SampleTree();
  // Executes the root with `args`.
  Execution run(std::vector<std::string> args);
  // The error text of run(args), or "(no error)" when it succeeded.
  std::string errorOf(std::vector<std::string> args);
  Command& cmd(const std::vector<std::string>& path) { return *root->findCommand(path); }
};

// The same tree without streams or recording, for the completion fixture program.
std::unique_ptr<Command> buildSampleRoot(std::vector<std::string>* ran);

}  // namespace ferno::cli::testing
