#pragma once
// The Vorn Gateway API module: its tables (generated/vorn_tables.h) and the function that mounts
// them.
#include "cli/command.h"
#include "generated/vorn_tables.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno::generated {

// Mounts the module's group and operation commands under `root` (which must define the command
// group "modules"), taking their dependencies from `f`; fails only on a name conflict.
Status MountFlat(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f);

}  // namespace ferno::generated
