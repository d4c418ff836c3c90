// The run step of an operation command: from parsed flags to the rendered response.
#include "runtime/build_run.h"

#include "support/out_stream.h"

#include "cli/global_flags.h"
#include "output/formatter.h"
#include "output/json_result.h"
#include "runtime/build_cmd.h"
#include "runtime/build_supplied.h"
#include "runtime/safe_input.h"

namespace ferno::runtime {

Status runOperation(cli::Command& cmd, OperationCommandState& state) {
  const CommandSpec& spec = state.spec;  // completeRequest may still change it
  const bool hasBody = spec.RequestBody != nullptr;
  const cli::GlobalFlags& global = cli::globalFlags(cmd);

  // The format is known before anything is read or sent: an answer that cannot be shown would be
  // lost after the request had changed something (a created key without its id).
  VORN_TRY(output::checkFormat(global.output));
  if (auto ok = resolveSafeInputFlags(cmd, spec.Params); !ok) return ok;
  if (auto ok = validateRequiredSafeParams(cmd, spec.Params, hasBody); !ok) return ok;

  OperationInputs inputs;
  inputs.Values = readParamValues(cmd, spec.Params);

  // A dry run never refreshes a stored OAuth token.
  const bool isPublic = spec.Security != nullptr && spec.Security->Public;
  auto host = state.hooks.loadHostOptions(cmd, spec.DefaultHostname, !state.control.DryRun, isPublic);
  if (!host) return fail(host.error());

  if (hasBody && cmd.flags().changed(state.controlNames.File)) {
    auto body = state.hooks.readBody(state.control.BodyFile, cmd.in());
    if (!body) return fail(body.error());
    inputs.Body = std::move(*body);
    inputs.BodyGiven = true;
  }

  http::ClientOptions client = std::move(host->Client);
  if (global.debug) {
    client.Debug = true;
    if (client.DebugOut == nullptr) client.DebugOut = &cmd.err();
  }
  client.UserAgent = cmd.root().use();

  inputs.Changed = operationChangedFlags(cmd, spec.Params);
  inputs.Sets = state.control.Sets;
  inputs.SetStrs = state.control.SetStrs;
  inputs.SetJSONs = state.control.SetJSONs;
  if (state.completeRequest) VORN_TRY(state.completeRequest(host->Host, client, state.spec, inputs));

  OperationOptions options;
  options.Spec = spec;
  options.Host = std::move(host->Host);
  options.Client = std::move(client);
  options.DryRun = state.control.DryRun;
  options.All = state.control.All;
  options.MaxPages = state.control.MaxPages;
  options.Wait = state.control.Wait;
  // Raw output is the answer as it is: written as it arrives (and then not formatted again).
  if (global.output == "raw") options.RawOutput = &cmd.out();
  // A person watching a terminal sees how far --all or --wait has got; scripts see nothing, and
  // neither does a debug trace, which has standard error to itself.
  if ((options.All || options.Wait) && !options.Client.Debug)
    options.Progress = progressLineFor(cmd.err(), state.hooks.isTerminal, state.controlNames.MaxPages);

  auto result = state.hooks.invoke(cmd.context(), inputs, options);
  if (!result) return fail(result.error());
  if (output::jqRequested(cmd)) {
    if (result->dryRun)
      return output::printJSONResult(cmd, [&](OutStream& out) { return state.hooks.writeDryRun(out, result->dryRun); });
    const std::string_view mediaType =
        result->mediaType.empty() ? spec.Output.ResponseMediaType : std::string_view(result->mediaType);
    return output::printJSONAnswer(cmd, result->body, mediaType);
  }
  if (result->dryRun) return state.hooks.writeDryRun(cmd.out(), result->dryRun);
  if (result->written) return {};
  return state.hooks.formatOutput(result->body, global.output, cmd.out(), spec.Output);
}

}  // namespace ferno::runtime
