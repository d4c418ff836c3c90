#pragma once
// The state an operation command's run step owns, and the run step itself.
#include <functional>
#include <string>

#include "runtime/build_defaults.h"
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
  // For a command whose request is known only once the host is (api): completes the spec (method,
  // path, header parameters) and the inputs, after the host and credential are loaded and before
  // anything is invoked. Absent for operation commands.
  std::function<Status(const std::string& host, const http::ClientOptions& client, CommandSpec& spec,
                       OperationInputs& inputs)>
      completeRequest;
};

// Secrets, host and credentials, body file, debug and user agent, invocation, then the dry-run
// record or the formatted response.
Status runOperation(cli::Command& cmd, OperationCommandState& state);

}  // namespace ferno::runtime
