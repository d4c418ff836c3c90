// The `api` command: its own arguments shape a spec that the operation commands' run step sends.
#include "runtime/api_command.h"

#include <deque>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli/args.h"
#include "http/client.h"
#include "http/header.h"
#include "runtime/api_request.h"
#include "runtime/build_run.h"
#include "support/ascii.h"

namespace ferno::runtime {
namespace {

// Any body the flags build is JSON unless -H names another Content-Type.
constexpr std::string_view kJSON = "application/json";

// Formatted at run time with host_env as the one named argument, so a literal brace added to this
// text has to be doubled or fmt throws.
constexpr std::string_view kLong =
    "Send one request to any path of the API, for endpoints and parameters that no command covers.\n"
    "\n"
    "<path> is relative to the resolved host (--hostname, {host_env}, or the only stored host), or a\n"
    "full URL on that same host; a URL of another host is refused and nothing is sent. The request\n"
    "carries the host's stored credential, and is retried, traced (--debug), described (--dry-run) and\n"
    "rendered (-o, --jq) as an operation command's would be; an error answer exits with status 3.\n"
    "\n"
    "The method is GET, or POST when a body is given (--file, --set, --set-json, --set-str), unless -X\n"
    "names one.\n"
    "Query parameters (-p) are escaped as the commands escape theirs and added to the path's own query.\n"
    "Extra headers (-H) may not hold CR or LF, and may not replace the credential headers.";

// Every {0} becomes the program name from the manifest; braces in an added example need doubling
// here too.
constexpr std::string_view kExample =
    "  # any endpoint, rendered like a command's answer\n"
    "  {0} api /vorn/apis -o json\n"
    "\n"
    "  # a query and an extra header\n"
    "  {0} api /vorn/keys -p limit=10 -H 'X-Request-Id: 42'\n"
    "\n"
    "  # POST, because a body is given\n"
    "  {0} api /vorn/keys --set alias=ci --set rate=100\n"
    "\n"
    "  # one field of the answer\n"
    "  {0} api /vorn/keys/k1 --jq .alias\n"
    "\n"
    "  # another method, only described, nothing sent\n"
    "  {0} api -X DELETE /vorn/keys/k1 --dry-run";

// Shared by the flags, which fill method, params and headers, and by the run, which reads them.
// The spec in `op` keeps a pointer to `body`, so this object has to stay at one address for as
// long as the command can run.
struct APICommandState {
  OperationCommandState op;
  std::string method;
  std::vector<std::string> params;
  std::vector<std::string> headers;
  // What the run's spec points into.
  RequestBody body;
  // A deque, because emplace_back leaves the existing elements where they are: the references and
  // views already taken stay valid. A growing vector would move its strings.
  std::deque<std::string> texts;
  std::vector<ParamSpec> headerParams;
};

// The spec the flags are defined from: a body of any JSON, no paging, no --wait.
CommandSpec flagSpec(const RequestBody& body) {
  // GET only stands in until completeRequest puts the real method into the spec. The body is
  // referenced, not copied, and must outlive the spec.
  return CommandSpec{.Method = "GET", .RequestBody = &body};
}

// Works in two stages: headers and parameters are parsed here, while path, method and header
// values wait for the completeRequest callback, which receives the resolved host and the client
// options.
Status runAPI(cli::Command& cmd, APICommandState& state, const std::string& pathOrURL, const Factory& f) {
  // Everything the arguments alone decide fails before any file or credential is read.
  const std::string& apiKeyHeader = f.Manifest->Auth.APIKeyHeader;
  // A first check with the names known without a stored credential; the callback repeats it with
  // the names the loaded credential really uses.
  const std::vector<std::string> staticCredentialHeaders = {"Authorization", "Proxy-Authorization",
                                                            apiKeyHeader.empty() ? "X-API-Key" : apiKeyHeader};
  std::vector<APIHeader> headers;
  for (const std::string& text : state.headers) {
    auto header = parseAPIHeader(text, staticCredentialHeaders);
    if (!header) return fail(header.error());
    headers.push_back(std::move(*header));
  }
  auto params = parseAPIParams(state.params);
  if (!params) return fail(params.error());

  // Emptied so that a repeated run of the same command does not pile up headers. The views into
  // the old texts are replaced below before the spec is used again.
  state.texts.clear();
  state.headerParams.clear();
  state.body = RequestBody{.MediaType = kJSON};
  for (const APIHeader& header : headers) {
    // The canonical spelling makes the comparison on the next line work however the user typed it:
    // "content-type" is found as "Content-Type".
    const std::string& name = state.texts.emplace_back(http::canonicalHeaderKey(header.name));
    if (name == "Content-Type") state.body.MediaType = state.texts.emplace_back(header.value);
    state.headerParams.push_back(ParamSpec{.Name = name, .In = location::Header, .ValueType = value_type::String});
  }
  state.op.spec = flagSpec(state.body);

  // `params` is moved into the closure, but `headers`, `pathOrURL` and `state` are captured by
  // reference, so the callback is valid only during this call.
  state.op.completeRequest = [&, params = std::move(*params)](const std::string& host, const http::ClientOptions& client,
                                                             CommandSpec& spec, OperationInputs& inputs) -> Status {
    // Comes before the path and method are filled in, so a clash with the credential's own headers
    // ends the run early.
    if (client.Auth) VORN_TRY(refuseCredentialHeaders(headers, client.Auth->credentialHeaders()));
    auto base = http::BaseURL(host);
    if (!base) return fail(base.error());
    auto path = apiRequestPath(*base, pathOrURL, params);
    if (!path) return fail(path.error());
    // Kept in `texts` because the local path ends with this callback while the spec is used after
    // it.
    spec.PathTpl = state.texts.emplace_back(std::move(*path));

    // Any one body source is enough. With `--set alias=ci` and no -X the method becomes POST; with
    // `-X put` it is PUT, body or not.
    const bool bodyGiven =
        inputs.BodyGiven || !inputs.Sets.empty() || !inputs.SetJSONs.empty() || !inputs.SetStrs.empty();
    spec.Method = state.texts.emplace_back(state.method.empty() ? (bodyGiven ? "POST" : "GET")
                                                                : asciiUpper(state.method));
    // The headers travel as header parameters, added only now so that nothing before takes them for
    // flags.
    spec.Params = state.headerParams;
    // Both lists were filled by the same loop in runAPI, so index i names the same header in each.
    // Values are keyed by the canonical name, which is what the ParamSpec carries.
    for (std::size_t i = 0; i < headers.size(); ++i) {
      const std::string name(state.headerParams[i].Name);
      inputs.Values.insert_or_assign(name, OperationValue(headers[i].value));
      if (inputs.Changed) inputs.Changed->insert(name);
    }
    return {};
  };
  Status status = runOperation(cmd, state.op);
  state.op.completeRequest = nullptr;  // it refers to this run's locals
  return status;
}

}  // namespace

// The order matters: hooks, body and spec are set up before addControlFlags, which is given the
// spec, and the run closure comes last.
std::unique_ptr<cli::Command> newAPICommand(std::shared_ptr<const Factory> f) {
  auto state = std::make_shared<APICommandState>();
  auto cmd = cli::newCommand("api <path>", "Send a request to any path of the API");
  cmd->setArgsValidator(cli::exactArgs(1));
  state->op.hooks = operationRunHooks(f);
  state->body = RequestBody{.MediaType = kJSON};
  state->op.spec = flagSpec(state->body);
  cmd->setLong(fmt::format(fmt::runtime(kLong), fmt::arg("host_env", f->Manifest->CLI.HostEnv)));
  cmd->setExample(fmt::format(fmt::runtime(kExample), f->Manifest->CLI.Name));
  cli::FlagSet& flags = cmd->flags();
  flags.bind<std::string>(state->method, {"method", 'X'}, "", "HTTP method (default GET, or POST with a body)");
  flags.bind<cli::StringArray>(state->params, {"param", 'p'}, {}, "add a query parameter key=value (repeatable)");
  flags.bind<cli::StringArray>(state->headers, {"header", 'H'}, {}, "add an HTTP header 'Name: value' (repeatable)");
  state->op.controlNames = addControlFlags(*cmd, state->op.spec, state->op.control);
  // Holding `state` and `f` by shared_ptr keeps the flag targets and the factory alive after this
  // function returns. args.at(0) exists because the validator asks for exactly one argument.
  cmd->setRun([state, f](cli::Command& self, const std::vector<std::string>& args) {
    return runAPI(self, *state, args.at(0), *f);
  });
  return cmd;
}

}  // namespace ferno::runtime
