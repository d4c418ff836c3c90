#pragma once
// Mounting a module: its group commands, each making its operation commands when the tree asks.
#include <memory>
#include <string_view>

#include "cli/command.h"
#include "model/operation_source.h"
#include "runtime/build_defaults.h"
#include "support/error.h"

namespace ferno::runtime {

// The command group every module command is listed under in the root's help ("Modules:").
inline constexpr std::string_view kModulesGroupID = "modules";

// Mounts a module under `root`: its group commands (group "modules", in order of first appearance),
// made when the tree asks for them, each making its operation commands (in spec order) when the tree
// asks for them, so a run builds only the operation it names; then its shortcut commands. Fails
// without touching the root when a group command's name is taken by another group of the module or
// by a command of the root:
//   flat mount command "certs" conflicts with another generated command
//   flat mount command "auth" conflicts with existing root command
// The commands keep `specs` alive.
Status BuildFlat(cli::Command& root, std::shared_ptr<const OperationSource> specs, OperationRunHooks hooks);

}  // namespace ferno::runtime
