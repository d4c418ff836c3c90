#pragma once
// What an operation command's run step calls on its way to the API: the hooks, from a factory or
// from the real parts.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "config/hosts.h"
#include "model/spec.h"
#include "runtime/factory.h"
#include "runtime/host_resolution.h"
#include "runtime/operation.h"
#include "support/context.h"
#include "support/error.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// What the run step calls on its way to the API, and where completion finds the stored hosts.
// operationRunHooks(f) takes them from a factory; tests replace single members, or leave them all
// empty for a tree that is only looked at.
struct OperationRunHooks {
  // Host resolution and stored credentials; `tolerateMissing` is true for public operations,
  // `allowRefresh` false for dry runs.
  std::function<Result<HostClientOptions>(cli::Command& cmd, std::string_view defaultHostname, bool allowRefresh,
                                    bool tolerateMissing)>
      loadHostOptions;
  std::function<Result<std::string>(std::string_view path, InStream& in)> readBody;
  std::function<Result<InvokeResult>(const Context& ctx, const OperationInputs& inputs,
                                     const OperationOptions& options)>
      invoke;
  std::function<Status(OutStream& out, const std::shared_ptr<const DryRunRequest>& request)> writeDryRun;
  std::function<Status(std::string_view body, std::string_view format, OutStream& out, const OutputHints& hints)>
      formatOutput;
  std::function<Result<config::Hosts>()> loadHosts;
  // Whether a descriptor is a terminal: decides the status line of --all and --wait.
  std::function<bool(int fd)> isTerminal;
};

// The program's layers with the hosts store, manifest, transport, colours and pager of `f` (kept
// alive).
OperationRunHooks operationRunHooks(std::shared_ptr<const Factory> f);

}  // namespace ferno::runtime
