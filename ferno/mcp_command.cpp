#include "ferno/mcp_command.h"

#include "catalog/catalog_tables.h"
#include "cli/args.h"
#include "cli/global_flags.h"
#include "ferno/catalog_commands.h"
#include "ferno/errors.h"
#include "ferno/version.h"
#include "ferno/app.h"
#include "http/http_error.h"
#include "mcp/server.h"
#include "mcp/tool_call.h"
#include "mcp/tool_schema.h"

namespace ferno {
namespace {

struct ServeOptions {
  std::vector<std::string> groups;
  bool readOnly = false;
};

// The root flags every call inherits from the server's own command line: the host is fixed when the
// server starts, and the answer is always JSON.
std::vector<std::string> inheritedFlags(const cli::Command& cmd) {
  const cli::GlobalFlags& global = cli::globalFlags(cmd);
  std::vector<std::string> flags;
  if (!global.hostname.empty()) flags.push_back("--hostname=" + global.hostname);
  if (global.insecure) flags.push_back("--insecure");
  if (global.debug) flags.push_back("--debug");
  flags.push_back("--output=json");
  return flags;
}

// Runs `args` (after the program name) as the program would over `f`, with `stdinText` as its
// input, no terminal, and `ctx` as the root's context; reports what it printed or how it failed,
// and passes what it wrote on its error stream on to f's.
mcp::CallOutcome runCaptured(const runtime::Factory& f, const Context& ctx, std::vector<std::string> args,
                             std::string stdinText) {
  StringOutStream out, err;
  StringInStream in(std::move(stdinText));
  auto call = std::make_shared<runtime::Factory>(f);
  call->Out = &out;
  call->Err = &err;
  call->In = &in;
  call->IsTerminal = [](int) { return false; };
  call->Colour = nullptr;
  call->StartPager = nullptr;
  std::unique_ptr<cli::Command> root = NewApp(call);
  root->setArgs(std::move(args));
  root->setContext(ctx);
  root->setSilenceErrors();
  Status status = call->Mount ? call->Mount(*root, call) : Status{};
  if (status) status = root->executeReportingCommand().status;
  if (!err.str().empty()) {
    *f.Err << err.str();
    f.Err->flush();
  }
  mcp::CallOutcome outcome;
  if (status) {
    outcome.Out = out.take();
    return outcome;
  }
  const std::optional<FernoError> classified = ClassifyError(status.error());
  const http::HTTPError* answer = find<http::HTTPError>(status.error());
  outcome.Failure = mcp::CallFailure{classified->Code, answer ? answer->Status : 0, classified->Message};
  return outcome;
}

}  // namespace

std::unique_ptr<cli::Command> newMcpServerCommand(std::shared_ptr<const runtime::Factory> f) {
  auto options = std::make_shared<ServeOptions>();
  auto serve = cli::newCommand("mcp-server", "Serve the API operations as MCP tools on standard input and output");
  serve->setLong(
      "Serve the API operations as tools of a Model Context Protocol server: JSON-RPC messages, one per\n"
      "line, on standard input and output; diagnostics on standard error. Each tool call runs the\n"
      "operation's command with the host and credential this command resolves.\n"
      "\n"
      "Register it with an agent that speaks MCP as the command `" +
      f->Manifest->CLI.Name + " mcp-server`.");
  serve->flags().bind<cli::StringArray>(options->groups, "group", {},
                                        "expose only the operations of this command group (repeatable)");
  serve->flags().bind<bool>(options->readOnly, "read-only", false, "expose only GET operations");
  serve->setArgsValidator(cli::noArgs());
  serve->setRun([f, options](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    // The carried tables live as long as the program.
    const std::shared_ptr<const catalog::CatalogTables> tables(std::shared_ptr<const void>(), &catalogTables(*f));
    auto tools = mcp::selectTools(*tables, {options->groups, options->readOnly});
    if (!tools) return fail(tools.error());
    const std::vector<std::string> inherited = inheritedFlags(cmd);
    const Context ctx = cmd.context();
    mcp::Server server(tables, std::move(*tools), {f->Manifest->CLI.Name, VersionInfo(f->Build).version},
                       [f, inherited, ctx](const mcp::CommandLine& line) {
                         std::vector<std::string> args = inherited;
                         args.insert(args.end(), line.Args.begin(), line.Args.end());
                         return runCaptured(*f, ctx, std::move(args), line.Stdin);
                       });
    return mcp::serve(cmd.in(), cmd.out(), server);
  });
  return serve;
}

}  // namespace ferno
