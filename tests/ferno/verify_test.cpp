// `__ferno verify` in-process on small test trees: the report's form, a broken catalog entry, and
// the isolation of the auth and skill checks (variables, active manifest, streams, temporary folders).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "catalog/capabilities.h"
#include "catalog/catalog_command.h"
#include "catalog/catalog_tables.h"
#include "cli/args.h"
#include "config/active_manifest.h"
#include "config/manifest.h"
#include "ferno/app.h"
#include "ferno/verify.h"
#include "ferno/verify_checks.h"
#include "runtime/build_flat.h"
#include "support/json_value.h"
#include "support/out_stream.h"
#include "tests/testkit/scoped_env.h"
#include "tests/testkit/spec_list_source.h"
#include "tests/testkit/temp_dir.h"

namespace ferno {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs the verify command in-process on a small command tree and reads the JSON report it prints.
// The fixture's verify() joins a manifest, catalog tables and a mount function that can damage one
// command or add a fake skill installer. The tables always describe both operations, so a damaged
// tree disagrees with them and its checks fail. Home, configuration and temporary folders are
// redirected into a test folder, and TearDown checks that the checks left no temporary files. The
// last tests call the single helpers directly.
constexpr std::string_view kManifest = "cli:\n  name: vorn\n  short: Test tool\n";

// A required JSON body, as create operations have.
const model::SchemaSpec kNameOnly{.Type = "object"};
// Refers to kNameOnly by address, as the specs below do with this body and the parameter. All are
// constants at namespace scope, so the pointers stay valid for the whole process.
const model::RequestBody kJsonBody{.Required = true, .MediaType = "application/json", .Schema = &kNameOnly};
// Name matches the placeholder in the path template, while Flag is the spelling used on the
// command line.
const model::ParamSpec kThingID{.Name = "thingID", .Flag = "thing-id", .In = "path", .ValueType = "string",
                                .Help = "The thing ID. (path, required)", .Required = true};
// The order matters: tests take a span of length 1 to get a tree with get-thing but without
// create-thing.
const model::CommandSpec kSpecs[] = {
    {.Group = "things", .Use = "get-thing", .Short = "Get a thing", .OperationID = "getThing", .Method = "GET",
     .PathTpl = "/things/{thingID}", .Params = std::span(&kThingID, 1)},
    {.Group = "things", .Use = "create-thing", .Short = "Create a thing", .OperationID = "createThing",
     .Method = "POST", .PathTpl = "/things", .RequestBody = &kJsonBody},
};

// Keeps an unset variable apart from one set to an empty text, which the check that the
// environment is put back relies on. The value is copied, so later changes to the environment do
// not affect it.
std::optional<std::string> variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

std::vector<std::string> entriesOf(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// What the fake `skill install` saw and did.
struct SkillProbe {
  // HOME as the install saw it while running, which can differ from the value the test sees
  // afterwards.
  std::string home;
  std::vector<std::string> args;
  // When false, the install leaves out .mivo.json but still writes SKILL.md, which makes it
  // incomplete.
  bool writeMetadata = true;
};

// A `skill install` stand-in that installs into $HOME the way the real one does.
std::unique_ptr<cli::Command> fakeSkillCommand(SkillProbe& probe) {
  auto skill = cli::newCommand("skill", "Manage the agent skill");
  auto install = cli::newCommand("install", "Install the skill");
  // Only scope is read back when the command runs; agent and yes are declared so that the parser
  // accepts them.
  install->flags().add<std::string>("scope", "", "scope");
  install->flags().add<cli::StringArray>("agent", {}, "agent");
  install->flags().add<bool>("yes", false, "yes");
  // The probe is captured by reference and must outlive the command. HOME must be set when this
  // runs, because a string cannot be made from the null pointer that getenv would return.
  install->setRun([&probe](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    probe.home = std::getenv("HOME");
    probe.args = {cmd.flags().lookup("scope")->value<std::string>()};
    // Text that would spoil the JSON report if the output of the install reached it.
    cmd.out() << "Installed.\n";
    fs::path dir = fs::path(probe.home) / ".agents" / "skills" / "vorn";
    fs::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete when the command returns.
    std::ofstream(dir / "SKILL.md") << "skill";
    if (probe.writeMetadata) std::ofstream(dir / ".mivo.json") << "{}";
    return {};
  });
  skill->addCommand(std::move(install));
  return skill;
}

struct Outcome {
  int status;
  std::string out, err;
};

class VerifyTest : public ::testing::Test {
 protected:
  // Only the temporary folder is created. The home and configuration folders are just names at
  // first, so a later check can tell whether something was written to the home.
  void SetUp() override {
    fs::create_directories(dir_ / "tmp");
    env_.set("TMPDIR", dir_ / "tmp");
    env_.set("HOME", dir_ / "home");
    env_.set("VORN_CONFIG_DIR", dir_ / "config");
  }
  void TearDown() override {
    // The temporary folders of the checks are gone.
    EXPECT_THAT(entriesOf(dir_ / "tmp"), IsEmpty());
  }

  // Runs `vorn __ferno verify <extra...>` on a tree with the test module, optionally broken, and
  // optionally the fake skill command.
  Outcome verify(bool broken, bool withSkill, std::vector<std::string> extra = {}) {
    // Captures the arguments of verify() by reference, which is fine because the run that uses it
    // ends before verify() returns.
    MountFunc mount = [&](cli::Command& root, const std::shared_ptr<const Factory>& f) -> Status {
      // A broken tree takes only the first spec, leaving room for the damaged create-thing added
      // below.
      std::span<const model::CommandSpec> specs(kSpecs, broken ? 1 : 2);
      // Has to come first, as the damaged command is added under the "things" group that this call
      // creates.
      if (Status built = runtime::BuildFlat(root, std::make_shared<testkit::SpecListSource>("Test API", specs),
                                            runtime::operationRunHooks(f));
          !built)
        return built;
      if (broken) {
        // The body flags under other names: the catalog promises a required JSON body.
        auto create = cli::newCommand("create-thing", "Create a thing");
        create->flags().add<std::string>("ferno-file", "", "body file");
        create->flags().add<cli::StringArray>("ferno-set", {}, "set");
        create->flags().add<cli::StringArray>("ferno-set-str", {}, "set-str");
        create->setRun([](cli::Command&, const std::vector<std::string>&) -> Status { return {}; });
        root.child("things")->addCommand(std::move(create));
      }
      if (withSkill) {
        root.addCommand(fakeSkillCommand(probe_));
        // The capability comes and goes with the command, so a tree without the fake installer
        // does not claim a skill bundle either.
        catalog::AttachCapability(&root, "skill.bundle");
      }
      return {};
    };
    std::vector<std::string> args = {"__ferno", "verify"};
    args.insert(args.end(), extra.begin(), extra.end());
    ferno::StringOutStream out, err;
    StringInStream noInput("");
    auto manifest = config::Load(kManifest);
    EXPECT_TRUE(manifest);
    auto f = runtime::newFactory(*manifest, out, err, noInput);
    // The catalog of both operations, as a program carries it.
    f->Catalog = [this] { return &tables_; };
    f->Mount = mount;
    int status = run(f, std::move(args));
    return {status, out.str(), err.str()};
  }

  testkit::TempDir dir_;
  testkit::ScopedEnv env_;
  SkillProbe probe_;
  const catalog::OwnedCatalogTables owned_ = testkit::operationTables(testkit::SpecListSource("Test API", kSpecs));
  // Made from owned_, which must stay declared above it, because members are initialised in the
  // order of their declaration.
  const catalog::CatalogTables tables_ = owned_.tables();
};

TEST_F(VerifyTest, PassingTreeReportsEveryCheckInOrder) {
  // The expected report lists create-thing before get-thing although the specs have them the other
  // way round, so the order of the report does not follow the order of the specs.
  Outcome run = verify(false, true);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "{\n"
            "  \"version\": 1,\n"
            "  \"ok\": true,\n"
            "  \"checks\": [\n"
            "    {\n      \"name\": \"root_help\",\n      \"ok\": true\n    },\n"
            "    {\n      \"name\": \"commands_schema\",\n      \"ok\": true\n    },\n"
            "    {\n      \"name\": \"commands_json\",\n      \"ok\": true\n    },\n"
            "    {\n      \"name\": \"catalog_nonempty\",\n      \"ok\": true\n    },\n"
            "    {\n      \"name\": \"commands_show:things create-thing\",\n      \"ok\": true\n    },\n"
            "    {\n      \"name\": \"commands_show:things get-thing\",\n      \"ok\": true\n    },\n"
            "    {\n      \"name\": \"auth_status_unauthenticated\",\n      \"ok\": true\n    },\n"
            "    {\n      \"name\": \"skill_install\",\n      \"ok\": true\n    }\n"
            "  ]\n"
            "}\n");
  // The plain call and the one with --json must give the same text, byte for byte.
  EXPECT_EQ(verify(false, true, {"--json"}).out, run.out);
}

TEST_F(VerifyTest, BrokenEntryFailsItsShowCheckSilently) {
  Outcome run = verify(true, false);
  // The failure shows in the status and in the report alone; the error stream stays empty, so a
  // caller can parse the output in either case.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  auto report = decodeJSON(run.out);
  ASSERT_TRUE(report) << run.out;
  EXPECT_FALSE((*report)["ok"].GetBool());
  std::vector<std::string> failed;
  // A passing check must leave the error member out altogether, and a failing one must have it, as
  // its text is read below.
  for (const auto& check : (*report)["checks"].GetArray()) {
    if (check["ok"].GetBool()) {
      EXPECT_FALSE(check.HasMember("error")) << check["name"].GetString();
      continue;
    }
    failed.push_back(std::string(check["name"].GetString()) + ": " + check["error"].GetString());
  }
  EXPECT_THAT(failed,
              ElementsAre("commands_show:things create-thing: \"things create-thing\" required body missing --file flag"));
}

TEST_F(VerifyTest, TreeIsCheckedAgainstTheCarriedTables) {
  // The tables promise a flag `get-thing` lacks and a command the tree does not have; the tree's
  // own create-thing (left out of the tree here) is what a walk of the tree would have found.
  std::vector<catalog::CatalogCommand> entries = {
      catalog::catalogCommand("Test API", {"things", "create-thing"}, kSpecs[1]),
      catalog::catalogCommand("Test API", {"things", "get-thing"}, kSpecs[0]),
  };
  catalog::CatalogFlag colour;
  colour.Flag = "colour";
  // Index 1 is get-thing, since create-thing is the first entry. The real command has no --colour
  // flag, so its check must fail.
  entries[1].Flags.push_back(colour);
  auto made = catalog::makeCatalogTables(entries);
  ASSERT_TRUE(made);
  const catalog::CatalogTables tables = made->tables();

  auto manifest = config::Load(kManifest);
  ASSERT_TRUE(manifest);
  ferno::StringOutStream out, err;
  StringInStream noInput("");
  auto f = runtime::newFactory(*manifest, out, err, noInput);
  // The function hands out a pointer to a local variable, which works because the run below ends
  // before the test does.
  f->Catalog = [&tables] { return &tables; };
  f->Mount = [](cli::Command& root, const std::shared_ptr<const Factory>& mounted) -> Status {
    // With a span of 1 the tree has only get-thing, while the tables still promise create-thing.
    return runtime::BuildFlat(root, std::make_shared<testkit::SpecListSource>("Test API", std::span(kSpecs, 1)),
                              runtime::operationRunHooks(mounted));
  };
  EXPECT_EQ(run(f, {"__ferno", "verify"}), 1);
  EXPECT_EQ(err.str(), "");
  auto report = decodeJSON(out.str());
  ASSERT_TRUE(report) << out.str();
  // Both kinds of disagreement are expected: a command that is missing and a flag that is missing
  // from a command that exists.
  std::vector<std::string> failed;
  for (const auto& check : (*report)["checks"].GetArray())
    if (!check["ok"].GetBool())
      failed.push_back(std::string(check["name"].GetString()) + ": " + check["error"].GetString());
  EXPECT_THAT(failed,
              ElementsAre("commands_show:things create-thing: command framework has no command for \"things create-thing\"",
                          "commands_show:things get-thing: \"things get-thing\" catalog requires missing --colour flag"));
}

TEST_F(VerifyTest, ChecksRunIsolatedAndPutEverythingBack) {
  // A stored credential in the configuration folder: the auth check must not see it.
  fs::create_directories(dir_ / "config");
  const std::string hosts = "api.example.test:\n    auth_type: bearer\n    oauth_token: secret\n";
  // The content is kept in a variable so that the end of the test can compare the file with it in
  // full.
  std::ofstream(dir_ / "config/hosts.yml") << hosts;

  // The second pass starts with the variable unset. Putting things back then means removing it
  // again, not leaving it set to an empty text.
  for (bool configSet : {true, false}) {
    SCOPED_TRACE(configSet);
    if (!configSet) ::unsetenv("VORN_CONFIG_DIR");
    Outcome run = verify(false, true);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("Installed.")));  // the install's output is not shown
    EXPECT_EQ(variable("HOME"), std::optional<std::string>(dir_ / "home"));
    EXPECT_EQ(variable("VORN_CONFIG_DIR"),
              configSet ? std::optional<std::string>(dir_ / "config") : std::nullopt);
    // The install ran in a temporary home, never the real one.
    EXPECT_TRUE(fs::path(probe_.home).filename().string().starts_with("vorn-skill-verify-")) << probe_.home;
    // The fake records the scope alone, so this says that the check asked for a user-wide install.
    EXPECT_EQ(probe_.args, std::vector<std::string>{"user"});
    // The fake writes under whatever HOME it sees, so a folder here would mean that it ran with
    // the home from before the check.
    EXPECT_FALSE(fs::exists(dir_ / "home/.agents"));
  }
  std::ifstream in(dir_ / "config/hosts.yml");
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), hosts);
  // The manifest of the tree is the active one again.
  EXPECT_EQ(config::Active()->CLI.Short, "Test tool");
}

TEST_F(VerifyTest, IncompleteSkillInstallFails) {
  probe_.writeMetadata = false;
  Outcome run = verify(false, true);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  // The start and the end of the message are checked apart, because the path between them lies in
  // a temporary folder whose name is not known beforehand.
  EXPECT_THAT(run.out, HasSubstr("\"error\": \"skill install missing .mivo.json: stat "));
  EXPECT_THAT(run.out, HasSubstr("no such file or directory\""));
}

TEST(VerifyHelpers, SkillName) {
  struct Case {
    std::string in, want;
  } cases[] = {{"vorn", "vorn"},   {"My Tool", "my-tool"}, {"a__b", "a-b"},     {"é", "cli"},
               {"", "cli"},        {" -x- ", "x"},         {"a-!-b", "a-b"},    {"a.b_c d", "a-b-c-d"},
               {"Tool2 X", "tool2-x"}, {"--", "cli"},      {"a!b", "ab"}};
  // Spaces, dots, underscores and dashes become one dash per run, other characters are dropped,
  // and dashes at the ends are cut. So "a-!-b" loses the mark and its two dashes merge into "a-b".
  // If nothing remains, the name is "cli".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(skillName(c.in), c.want);
  }
}

TEST(VerifyHelpers, FindCommandByExactNamesOnly) {
  cli::Command root("vorn");
  // addCommand returns the command just added, so the second call in the chain puts get-key under
  // keys and not under the root.
  root.addCommand(cli::newCommand("keys")).setAliases({"k"}).addCommand(cli::newCommand("get-key")).setAliases({"gk"});
  ASSERT_TRUE(runtime::BuildFlat(root, std::make_shared<testkit::SpecListSource>("Test API", kSpecs), {}));
  // An empty path names the root itself.
  EXPECT_EQ(findCommand(root, {}), &root);
  ASSERT_NE(findCommand(root, {"keys", "get-key"}), nullptr);
  EXPECT_EQ(findCommand(root, {"keys", "get-key"})->commandPath(), "vorn keys get-key");
  ASSERT_NE(findCommand(root, {"things", "create-thing"}), nullptr);  // made by the group's source
  EXPECT_EQ(findCommand(root, {"things", "create-thing"})->commandPath(), "vorn things create-thing");
  // Covers an alias at the first and at the second level, an unknown name at each level, and a
  // path that goes on past a command without children.
  for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{
           {"k", "get-key"}, {"keys", "gk"}, {"keys", "nope"}, {"nope"}, {"keys", "get-key", "x"}}) {
    SCOPED_TRACE(::testing::PrintToString(names));
    EXPECT_EQ(findCommand(root, names), nullptr);
  }
}

TEST(VerifyHelpers, ReportEscapesAndLeavesOutEmptyErrors) {
  verifyReport report;
  report.OK = false;
  report.Checks = {{"root_help", true, ""}, {"commands_show:a <b>", false, "x & \"y\""}};
  EXPECT_EQ(verifyReportJSON(report),
            "{\n  \"version\": 1,\n  \"ok\": false,\n  \"checks\": [\n"
            "    {\n      \"name\": \"root_help\",\n      \"ok\": true\n    },\n"
            "    {\n      \"name\": \"commands_show:a \\u003cb\\u003e\",\n      \"ok\": false,\n"
            "      \"error\": \"x \\u0026 \\\"y\\\"\"\n    }\n  ]\n}\n");
}

// Each step mends one fault and so uncovers the next, which also fixes the order of the checks:
// missing root, its name, the commands command, the search command, then the help text.
TEST(VerifyHelpers, RootHelpFailures) {
  EXPECT_EQ(verifyRootHelp(nullptr, "vorn").error().text(), "root command is nil");
  auto root = cli::newCommand("vorn");
  EXPECT_EQ(verifyRootHelp(root.get(), "other").error().text(), "root use = \"vorn\", want \"other\"");
  EXPECT_EQ(verifyRootHelp(root.get(), "vorn").error().text(), "missing commands command");
  root->addCommand(cli::newCommand("commands"));
  EXPECT_EQ(verifyRootHelp(root.get(), "vorn").error().text(), "missing search command");
  root->addCommand(cli::newCommand("search"));
  // The search command is in the tree by now, but this text does not mention it, and that alone
  // must make the check fail.
  root->setLong("vorn commands --json\nvorn commands show");
  EXPECT_EQ(verifyRootHelp(root.get(), "vorn").error().text(), "root help missing \"search\"");
}

TEST(VerifyHelpers, WorkflowContract) {
  catalog::Catalog catalog;
  // An empty catalog is a failure here: the contract expects at least one command of the workflow
  // kind.
  EXPECT_EQ(verifyWorkflowContract(catalog).error().text(),
            "workflow capability is present but no workflow commands are cataloged");
  catalog::CatalogCommand entry;
  entry.Kind = "workflow";
  entry.Path = {"flows", "deploy"};
  catalog.Commands.push_back(entry);
  EXPECT_EQ(verifyWorkflowContract(catalog).error().text(), "workflow command \"flows deploy\" missing workflow metadata");
  // From here on one field at a time is put right, and each message names the first rule still
  // broken: the DSL, the steps, the step's id, then its HTTP data.
  catalog.Commands[0].Workflow = catalog::CatalogWorkflow{.DSL = "other", .OutputFrom = "", .Steps = {}};
  EXPECT_EQ(verifyWorkflowContract(catalog).error().text(), "workflow command \"flows deploy\" DSL = \"other\"");
  catalog.Commands[0].Workflow->DSL = "ferno.workflow.v1";
  EXPECT_EQ(verifyWorkflowContract(catalog).error().text(), "workflow command \"flows deploy\" has no steps");
  catalog.Commands[0].Workflow->Steps = {{.ID = "", .OperationID = "", .HTTP = {}}};
  EXPECT_EQ(verifyWorkflowContract(catalog).error().text(), "workflow command \"flows deploy\" has a step with empty id");
  // The id is checked before the HTTP data, because the next message uses it to name the step.
  catalog.Commands[0].Workflow->Steps[0].ID = "fetch";
  EXPECT_EQ(verifyWorkflowContract(catalog).error().text(),
            "workflow command \"flows deploy\" step \"fetch\" missing operation HTTP metadata");
  // A method and a path are enough; the contract accepts an empty host name.
  catalog.Commands[0].Workflow->Steps[0].HTTP = {.Method = "GET", .PathTemplate = "/x", .DefaultHostname = ""};
  EXPECT_TRUE(verifyWorkflowContract(catalog));
}

}  // namespace
}  // namespace ferno
