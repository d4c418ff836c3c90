// The program's real layers behind the run step of operation commands.
#include "runtime/build_defaults.h"

#include "config/active_manifest.h"
#include "output/formatter.h"
#include "runtime/body_builder.h"
#include "runtime/dry_run.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "support/palette.h"
#include "support/terminal.h"

namespace ferno::runtime {
namespace {

using FactoryOf = std::function<std::shared_ptr<const Factory>(const cli::Command& cmd)>;

using ColourOf = std::function<const Palette*(const OutStream& out)>;
using PagerOf = std::function<Status(OutStream& out, const std::function<Status()>& write)>;

OperationRunHooks hooksWith(FactoryOf factoryOf, std::function<Result<config::Hosts>()> loadHosts,
                            std::function<bool(int fd)> isTerminal, ColourOf colourOf, PagerOf pagerOf) {
  return OperationRunHooks{
      .loadHostOptions =
          [factoryOf = std::move(factoryOf)](cli::Command& cmd, std::string_view defaultHostname, bool allowRefresh,
                                             bool tolerateMissing) {
            const std::shared_ptr<const Factory> f = factoryOf(cmd);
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
          [colourOf = std::move(colourOf), pagerOf = std::move(pagerOf)](std::string_view body, std::string_view format, OutStream& out,
                                           const OutputHints& hints) {
            output::RenderHints render{
                .ListPath = std::string(hints.ListPath),
                .DefaultColumns = {hints.DefaultColumns.begin(), hints.DefaultColumns.end()},
                .ResponseMediaType = std::string(hints.ResponseMediaType),
                .Colour = colourOf(out),
            };
            // Colour is decided on the terminal, before a pager takes its place.
            auto write = [&] { return output::FormatOutput(body, format, out, render); };
            if (body.empty() || !output::lookupFormatter(format)) return write();
            return pagerOf(out, write);
          },
      .loadHosts = std::move(loadHosts),
      .isTerminal = std::move(isTerminal),
  };
}

}  // namespace

OperationRunHooks operationRunHooks(std::shared_ptr<const Factory> f) {
  auto loadHosts = f->Hosts;
  auto isTerminal = f->IsTerminal;
  ColourOf colour = [f](const OutStream& out) { return colourOf(*f, out); };
  PagerOf pager = [f](OutStream& out, const std::function<Status()>& write) { return writePaged(*f, out, write); };
  return hooksWith([f = std::move(f)](const cli::Command&) { return f; }, std::move(loadHosts), std::move(isTerminal),
                   std::move(colour), std::move(pager));
}

const OperationRunHooks& defaultOperationRunHooks() {
  static const OperationRunHooks hooks = hooksWith(
      [](const cli::Command& cmd) -> std::shared_ptr<const Factory> {
        return newFactory(config::Active(), cmd.out(), cmd.err(), cmd.in());
      },
      [] { return config::LoadHosts(); }, [](int fd) { return isTerminal(fd); },
      [](const OutStream& out) { return paletteFor(isTerminal(out.descriptor())); }, [](OutStream&, const std::function<Status()>& write) { return write(); });
  return hooks;
}

}  // namespace ferno::runtime
