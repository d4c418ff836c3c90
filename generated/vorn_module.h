#pragma once
// The Vorn Gateway API module: 65 operations as constant tables (generated at build time from
// vorn-gateway-api.json) and the function that mounts them.
#include <span>
#include <string_view>

#include "cli/command.h"
#include "generated/module_tables.h"
#include "model/spec.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno::generated {

// The module's tables; its operations in mount order (groups ascending, operations ascending by
// name). Generated.
const ModuleTables& VornTables();

// Every record of the module, made once (for tools and tests; the program makes the records of the
// commands it builds only).
std::span<const model::CommandSpec> VornSpecs();

// Mounts the module's group and operation commands under `root` (which must define the command
// group "modules"), taking their dependencies from `f` (none: the real parts for the active
// manifest); fails only on a name conflict.
Status MountFlat(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f = nullptr);

}  // namespace ferno::generated
