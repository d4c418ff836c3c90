/*
 * Builds a command tree in which the run steps do no work beyond noting that they ran, and
 * executes it for tests that check parsing, help, completion and manual pages. The recorder
 * closures share one vector by pointer, and the tree's output and error streams belong to the same
 * struct. A test constructs the struct, calls run with arguments, then reads the returned
 * execution, the streams and the recorded lines. Expected texts in the tests repeat names, help
 * texts and defaults from here, so a change to the tree can break them.
 */
#include "sample_tree.h"

#include "cli/args.h"
#include "cli/completion_command.h"

namespace ferno::cli::testing {

namespace {

// The closure keeps the pointer, so the vector must live at least as long as the command. With
// null the step succeeds without recording. For the path "vorn search" and the arguments {"a",
// "b"} the line is "vorn search a b"; flags are not part of it.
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
  pf.add<std::string>("hostname", "", "Server hostname (overrides $VORN_HOST)")
      .setCompletion([](Command&, const std::vector<std::string>&, std::string_view) {
        return std::vector<std::string>{"api.example.com", "dev.example.com"};
      });
  pf.add<std::string>({"output", 'o'}, "table", "Output format: table|json|yaml|raw")
      .setCompletionValues({"table", "json", "yaml", "raw"});
  // These two persistent flags are hidden, so tests can check that listings leave them out.
  pf.add<bool>("insecure", false, "Skip TLS certificate verification for this invocation").markHidden();
  pf.add<bool>("debug", false, "Print HTTP request/response details to stderr").markHidden();
  root->addGroup("auth", "Authentication:");
  root->addGroup("modules", "Modules:");

  auto& auth = root->addCommand(newCommand("auth", "Authenticate vorn with a host"));
  auth.setGroupId("auth");
  auto& login = auth.addCommand(newCommand("login", "Authenticate with a host"));
  login.flags().add<std::string>("auth-type", "", "Authentication type: bearer (default), apikey, basic, oauth");
  login.flags().add<bool>("with-token", false, "Read token/key from stdin");
  login.setRun(recorder(ran));
  auth.addCommand(newCommand("status", "View authentication status")).setRun(recorder(ran));

  // This has the same name as the login under auth, but sits at the root and is hidden. The two
  // are told apart by their path, not by their name.
  auto& hiddenLogin = root->addCommand(newCommand("login", "Authenticate with a host"));
  hiddenLogin.setHidden().setRun(recorder(ran));

  auto& search = root->addCommand(newCommand("search <query>", "Search generated commands"));
  // At least one positional argument is required, which gives tests a command that can fail on its
  // arguments.
  search.setArgsValidator(minimumNArgs(1)).setRun(recorder(ran));
  search.flags().add<int>("limit", 20, "Maximum number of results");
  search.flags().add<bool>("json", false, "Emit search results JSON");

  auto& keys = root->addCommand(newCommand("keys", "Keys operations"));
  keys.setGroupId("modules");
  auto& getKey = keys.addCommand(newCommand("get-key", "Get a key"));
  getKey.setAliases({"gk"});
  // The help text says "required" itself, besides the mark on the flag, so a listing that adds its
  // own note would say it twice.
  getKey.flags().add<std::string>("key-id", "", "The key ID. (path, required)").markRequired();
  getKey.flags().add<std::int64_t>("page", 1, "Page number. (query)");
  // The first completion value carries text after a tab and the second has none, so both forms
  // occur.
  getKey.flags().add<std::string>("format", "", "Key format. (query)").setCompletionValues({"pem\tPEM text", "der"});
  getKey.flags().add<std::string>("old-name", "", "Old name. (query)").markDeprecated("this flag is deprecated");
  getKey.setRun(recorder(ran));
  auto& createKey = keys.addCommand(newCommand("create-key", "Create a key"));
  createKey.flags().add<std::string>({"file", 'f'}, "", "path to JSON body file, or '-' for stdin");
  createKey.flags().add<StringArray>("set", {}, "set body field with type inference");
  createKey.flags().add<bool>("dry-run", false, "print resolved request JSON without sending it");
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

// Members are built in declaration order, so `ran` does not exist yet when its address is taken
// here. That works because building the tree only stores the pointer. The object must stay where
// it was built, since the closures keep pointing at its `ran`.
SampleTree::SampleTree() : root(buildSampleRoot(&ran)) {
  root->setOut(out);
  root->setErr(err);
}

// Nothing is cleared first: the lines in `ran` from several runs on one tree add up.
Execution SampleTree::run(std::vector<std::string> args) {
  root->setArgs(std::move(args));
  return root->executeReportingCommand();
}

// This is a full run, so a command that succeeds also leaves its line in `ran`.
std::string SampleTree::errorOf(std::vector<std::string> args) {
  const Execution e = run(std::move(args));
  return e.status ? "(no error)" : e.status.error().text();
}

}  // namespace ferno::cli::testing
