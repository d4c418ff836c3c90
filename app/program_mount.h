#pragma once
// What the program mounts on its root: the generated modules, and the agent catalog made for that
// tree when the program was built.
#include "cli/command.h"
#include "support/error.h"

namespace ferno::app {

Status MountProgram(cli::Command& root);

}  // namespace ferno::app
