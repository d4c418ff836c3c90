#pragma once
// One operation command from its CommandSpec: parameter flags, control flags and run step.
#include <memory>
#include <span>

#include "cli/command.h"
#include "model/spec.h"
#include "runtime/build_defaults.h"
#include "runtime/operation_value.h"
#include "support/error.h"

namespace ferno::runtime {

// One operation command with its flags and run step, for a module's tree, where one bad spec must
// not stop the others: a spec that defines a flag name twice (its parameter flags collide with each
// other or with their secret siblings) gives a command of its name whose every run fails with the
// reason. For a spec derived at run time (a shortcut's), the command keeps `specStorage`, which the
// spec's views point into, alive as long as it lives.
std::unique_ptr<cli::Command> buildMountedCmd(const CommandSpec& spec, const OperationRunHooks& hooks,
                                              std::shared_ptr<const void> specStorage = nullptr);

// Defines the parameter's flag (and its secret siblings) and marks it required or deprecated. The
// flag keeps its value; its kind follows from the parameter (a path parameter's flag is text).
void bindParamFlag(cli::Command& cmd, bool hasBody, const ParamSpec& param);

// Each parameter's flag value, read once, under the parameter's Name (parameters without a flag on
// `cmd` are left out).
OperationValueMap readParamValues(const cli::Command& cmd, std::span<const ParamSpec> params);

}  // namespace ferno::runtime
