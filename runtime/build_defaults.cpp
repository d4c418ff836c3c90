// The program's real layers behind the run step of operation commands.
#include "output/formatter.h"
#include "runtime/body.h"
#include "runtime/builder.h"
#include "runtime/dry_run.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::runtime {

// The table is built on the first call and later calls share it; C++ makes that initialization
// thread-safe. The lambdas capture nothing, so what they need of a command arrives through their
// arguments.
const OperationRunHooks& defaultOperationRunHooks() {
  static const OperationRunHooks hooks{
      .loadHostOptions =
          [](cli::Command& cmd, std::string_view defaultHostname, bool allowRefresh, bool tolerateMissing) {
            // A public operation may run against a host without a stored credential.
            return tolerateMissing ? tryLoadHostOptionsMaybeRefresh(cmd, defaultHostname, allowRefresh)
                                   : loadHostOptionsMaybeRefresh(cmd, defaultHostname, allowRefresh);
          },
      .readBody = [](std::string_view path, InStream& in) { return ReadBody(path, in); },
      .invoke = [](const http::Context& ctx, const OperationInputs& inputs,
                   const OperationOptions& options) { return InvokeOperation(ctx, inputs, options); },
      .writeDryRun = [](OutStream& out, const std::shared_ptr<const DryRunRequest>& request) {
        // `request` has to be non-null here, since it is dereferenced without a check.
        return writeDryRun(out, *request);
      },
      .formatOutput =
          [](std::string_view body, std::string_view format, OutStream& out, const OutputHints& hints) {
            // The texts are copied into strings that `render` owns, so they stay valid through the
            // call below whatever storage `hints` refers to. Designated initializers have to
            // follow the order in which the struct declares its fields, so reordering those fields
            // breaks this.
            output::RenderHints render{
                .ListPath = std::string(hints.ListPath),
                .DefaultColumns = {hints.DefaultColumns.begin(), hints.DefaultColumns.end()},
                .ResponseMediaType = std::string(hints.ResponseMediaType),
            };
            return output::FormatOutput(body, format, out, render);
          },
  };
  return hooks;
}

}  // namespace ferno::runtime
