#pragma once
// What the framework adds to a tree by itself: -h/--help on every command, -v/--version on a
// command with a version, and the `help` command on a root with children.
#include <memory>

#include "cli/command.h"

namespace ferno::cli::detail {

void ensureHelpFlag(Command& cmd);
void ensureVersionFlag(Command& cmd);
void ensureHelpCommand(Command& root);
std::unique_ptr<Command> newHelpCommand(const Command& root);

}  // namespace ferno::cli::detail
