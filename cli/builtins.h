#pragma once
// What the framework adds to a tree while running it: the `help` command on a root with children.
// (-h/--help and -v/--version are defined with the command itself, see Command.)
#include <memory>

#include "cli/command.h"

namespace ferno::cli::detail {

void ensureHelpCommand(Command& root);
std::unique_ptr<Command> newHelpCommand(const Command& root);

}  // namespace ferno::cli::detail
