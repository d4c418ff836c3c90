// The program's real layers behind the run step of operation commands.
#include "runtime/build_defaults.h"

#include "output/formatter.h"
#include "runtime/body_builder.h"
#include "runtime/dry_run.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::runtime {

OperationRunHooks operationRunHooks(std::shared_ptr<const Factory> f) {
  return OperationRunHooks{
      .loadHostOptions =
          [f](cli::Command& cmd, std::string_view defaultHostname, bool allowRefresh, bool tolerateMissing) {
            // A public operation may run against a host without a stored credential.
            return tolerateMissing ? tryLoadHostOptionsMaybeRefresh(cmd, f, defaultHostname, allowRefresh)
                                   : loadHostOptionsMaybeRefresh(cmd, f, defaultHostname, allowRefresh);
          },
      .readBody = [](std::string_view path, InStream& in) { return ReadBody(path, in); },
      .invoke = [](const Context& ctx, const OperationInputs& inputs,
                   const OperationOptions& options) { return InvokeOperation(ctx, inputs, options); },
      .writeDryRun = [](OutStream& out, const std::shared_ptr<const DryRunRequest>& request) {
        return writeDryRun(out, *request);
      },
      .formatOutput =
          [f](std::string_view body, std::string_view format, OutStream& out, const OutputHints& hints) {
            output::RenderHints render{
                .ListPath = std::string(hints.ListPath),
                .DefaultColumns = {hints.DefaultColumns.begin(), hints.DefaultColumns.end()},
                .ResponseMediaType = std::string(hints.ResponseMediaType),
                .Colour = colourOf(*f, out),
            };
            // Colour is decided on the terminal, before a pager takes its place.
            auto write = [&] { return output::FormatOutput(body, format, out, render); };
            if (body.empty() || !output::lookupFormatter(format)) return write();
            return writePaged(*f, out, write);
          },
      .loadHosts = f->Hosts,
      .isTerminal = f->IsTerminal,
  };
}

}  // namespace ferno::runtime
