#pragma once
// The Vorn Gateway API module: 65 operation records (generated at build time from
// vorn-gateway-api.json, each made when first asked for) and the function that mounts them.
#include <span>
#include <string_view>

#include "cli/command.h"
#include "model/spec.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno::generated {

// The module's display name; the `service` of every catalog entry.
inline constexpr std::string_view kVornServiceName = "Vorn Gateway API";

// The module's operation records, in mount order (groups ascending, operations ascending by name).
std::span<const model::CommandSpec> VornSpecs();
// The same records, each made only when first asked for.
model::SpecList VornSpecList();

// Mounts the module's group and operation commands under `root` (which must define the command
// group "modules"), taking their dependencies from `f` (none: the real parts for the active
// manifest); fails only on a name conflict.
Status MountFlat(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f = nullptr);

}  // namespace ferno::generated
