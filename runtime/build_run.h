#pragma once
// The state an operation command's run step owns, and the run step itself.
#include "runtime/builder.h"
#include "runtime/control_flags.h"

namespace ferno::runtime {

// Lives as long as the command (shared by its run step). The parameter flags keep their own values;
// the control flags are bound into `control`.
struct OperationCommandState {
  CommandSpec spec;                         // the command's own copy
  std::shared_ptr<const void> specStorage;  // what a derived spec's views point into (shortcuts)
  ControlValues control;
  ControlFlagNames controlNames;
  OperationRunHooks hooks;
};

// Secrets, host and credentials, body file, debug and user agent, invocation, then the dry-run
// record or the formatted response.
Status runOperation(cli::Command& cmd, OperationCommandState& state);

}  // namespace ferno::runtime
