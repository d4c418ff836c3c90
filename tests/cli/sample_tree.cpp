#include "sample_tree.h"

#include "cli/args.h"
#include "cli/completion.h"

namespace ferno::cli::testing {

namespace {

RunFunc recorder(std::vector<std::string>* ran) {
  return [ran](Command& cmd, const std::vector<std::string>& args) -> Status {
    if (!ran) return {};
    std::string line = cmd.commandPath();
    for (const auto& a : args) line += " " + a;
    ran->push_back(line);
    return {};
  };
}

}  // namespace

std::unique_ptr<Command> buildSampleRoot(std::vector<std::string>* ran) {
  auto root = newCommand("vorn", "Command-line tool for the Vorn Gateway management API");
  root->setVersion("dev (none, unknown)").setVersionTemplate("{{.Use}} {{.Version}}\n");
  root->setSilenceUsage();
  auto& pf = root->persistentFlags();
  pf.addString("hostname", "", "Server hostname (overrides $VORN_HOST)")
      .setCompletion([](Command&, const std::vector<std::string>&, std::string_view) {
        return std::vector<std::string>{"api.example.com", "dev.example.com"};
      });
  pf.addString("output", 'o', "table", "Output format: table|json|yaml|raw")
      .setCompletionValues({"table", "json", "yaml", "raw"});
  pf.addBool("insecure", false, "Skip TLS certificate verification for this invocation").markHidden();
  pf.addBool("debug", false, "Print HTTP request/response details to stderr").markHidden();
  root->addGroup("auth", "Authentication:");
  root->addGroup("modules", "Modules:");

  auto& auth = root->addCommand(newCommand("auth", "Authenticate vorn with a host"));
  auth.setGroupId("auth");
  auto& login = auth.addCommand(newCommand("login", "Authenticate with a host"));
  login.flags().addString("auth-type", "", "Authentication type: bearer (default), apikey, basic, oauth");
  login.flags().addBool("with-token", false, "Read token/key from stdin");
  login.setRun(recorder(ran));
  auth.addCommand(newCommand("status", "View authentication status")).setRun(recorder(ran));

  auto& hiddenLogin = root->addCommand(newCommand("login", "Authenticate with a host"));
  hiddenLogin.setHidden().setRun(recorder(ran));

  auto& search = root->addCommand(newCommand("search <query>", "Search generated commands"));
  search.setArgsValidator(minimumNArgs(1)).setRun(recorder(ran));
  search.flags().addInt("limit", 20, "Maximum number of results");
  search.flags().addBool("json", false, "Emit search results JSON");

  auto& keys = root->addCommand(newCommand("keys", "Keys operations"));
  keys.setGroupId("modules");
  auto& getKey = keys.addCommand(newCommand("get-key", "Get a key"));
  getKey.setAliases({"gk"});
  getKey.flags().addString("key-id", "", "The key ID. (path, required)").markRequired();
  getKey.flags().addInt64("page", 1, "Page number. (query)");
  getKey.flags().addString("format", "", "Key format. (query)").setCompletionValues({"pem\tPEM text", "der"});
  getKey.flags().addString("old-name", "", "Old name. (query)").markDeprecated("this flag is deprecated");
  getKey.setRun(recorder(ran));
  auto& createKey = keys.addCommand(newCommand("create-key", "Create a key"));
  createKey.flags().addString("file", 'f', "", "path to JSON body file, or '-' for stdin");
  createKey.flags().addStringArray("set", {}, "set body field with type inference");
  createKey.flags().addBool("dry-run", false, "print resolved request JSON without sending it");
  createKey.setRun(recorder(ran));
  auto& oldKey = keys.addCommand(newCommand("rotate-key", "Rotate a key"));
  oldKey.setDeprecated("this command is deprecated").setRun(recorder(ran));
  keys.addCommand(newCommand("secret-op", "Hidden operation")).setHidden().setRun(recorder(ran));

  auto& apis = root->addCommand(newCommand("apis", "APIs operations"));
  apis.setGroupId("modules");
  apis.addCommand(newCommand("list-apis", "List APIs")).setRun(recorder(ran));

  auto& meta = root->addCommand(newCommand("__ferno", "Ferno control commands"));
  meta.setHidden();
  meta.addCommand(newCommand("version", "Print version information")).setRun(recorder(ran));
  addCompletionCommand(meta);
  return root;
}

SampleTree::SampleTree() : root(buildSampleRoot(&ran)) {
  root->setOut(out);
  root->setErr(err);
}

Execution SampleTree::run(std::vector<std::string> args) {
  root->setArgs(std::move(args));
  return root->executeReportingCommand();
}

}  // namespace ferno::cli::testing
