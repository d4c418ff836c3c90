#pragma once
// The `completion` command, which prints the shell completion scripts.
#include <memory>
#include <string>

#include "cli/command.h"

namespace ferno::cli {

// The `completion` command with the children bash, zsh, fish and powershell, each printing its
// script for the root it finally runs under. Its help texts are written now, naming `parent`'s
// command path as it is at this moment ("source <(__ferno completion bash)") and `programName`
// ("for __ferno"); an empty `programName` means the name of `parent`'s current root.
std::unique_ptr<Command> newCompletionCommand(const Command& parent, std::string programName = {});
// The same, added to `parent`; returns the added command.
Command& addCompletionCommand(Command& parent, std::string programName = {});

}  // namespace ferno::cli
