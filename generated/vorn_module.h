#pragma once
// The Vorn Gateway API module: 65 operation records (constant-initialised tables generated
// at build time from vorn-gateway-api.json) and the function that mounts them under the root.
#include <span>
#include <string_view>

#include "cli/command.h"
#include "model/spec.h"
#include "support/error.h"

namespace ferno::generated {

// The module's display name; the `service` of every catalog entry.
inline constexpr std::string_view kVornServiceName = "Vorn Gateway API";

// The module's operation records, in mount order (groups ascending, operations ascending by name).
std::span<const model::CommandSpec> VornSpecs();

// Mounts the module's group and operation commands under `root` (which must define the command
// group "modules"); fails only on a name conflict.
Status MountFlat(cli::Command& root);

}  // namespace ferno::generated
