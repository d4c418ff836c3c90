// The commands MountFlat builds from the module: one group per operation group, and on every
// operation command exactly the flags its data calls for.
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/global_flags.h"
#include "config/embedded_manifest.h"
#include "generated/vorn_module.h"
#include "module_data.h"
#include "support/ascii.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::generated {
namespace {

using rapidjson::Value;

// The dependencies of the module's commands, which these tests only look at.
std::shared_ptr<const runtime::Factory> factory() {
  // Function-local statics are built on the first call and shared by every later one, so the
  // manifest is loaded once for the whole test binary. The streams are declared before the factory
  // that is given them, so they are also destroyed after it.
  static StringOutStream out, err;
  static StringInStream noInput;
  static const auto f = runtime::newFactory(*config::Load(config::kEmbeddedManifest), out, err, noInput);
  return f;
}

// Builds a fresh root for each test, so arguments and streams set on one never reach another. The
// mount is checked with EXPECT because gtest's ASSERT macros return without a value and can't be
// used in a function that returns one; after a failed mount the caller still gets the root.
std::unique_ptr<cli::Command> mountedRoot() {
  auto root = cli::newCommand("vorn", "Vorn Gateway API command-line client");
  root->addGroup("modules", "Modules:");
  cli::addGlobalFlags(*root, "VORN_HOST");
  auto status = MountFlat(*root, factory());
  EXPECT_TRUE(status.has_value()) << (status ? "" : status.error().text());
  return root;
}

// "Batch requests" gives "batch". With no space, find returns npos and substr keeps the whole
// text.
std::string lowerFirstWord(std::string group) {
  return asciiLower(group.substr(0, group.find(' ')));
}

// The default is held as the text the flag reports, so an unset bool is "false" and an empty
// string array is "[]". A shorthand of 0 means the flag has none.
struct WantFlag {
  cli::FlagKind kind;
  std::string def;
  bool required;
  std::string help;
  char shorthand = 0;
};

// What the data file says an operation command's flags must be.
std::map<std::string, WantFlag> wantedFlags(const Value& op) {
  // The map keeps the names sorted, which the comparison with the command's own flags relies on.
  std::map<std::string, WantFlag> want;
  for (const auto& p : op["params"].GetArray()) {
    const std::string in = p["in"].GetString();
    const std::string type = p["type"].GetString();
    const std::string def = p["default"].GetString();
    WantFlag f{cli::FlagKind::String, def, false, p["help"].GetString()};
    if (in == "path") {
      // A path parameter must be given unless the data has a default for it; its own "required"
      // entry isn't consulted here.
      f.required = def.empty();
    } else {
      // These assignments replace the whole struct and reset required to false, so they must come
      // before required is worked out. An int64 with an empty default is expected to read "0", and
      // a bool default other than "true" reads "false".
      if (type == "bool") f = {cli::FlagKind::Bool, def == "true" ? "true" : "false", false, f.help};
      if (type == "int64") f = {cli::FlagKind::Int64, def.empty() ? "0" : def, false, f.help};
      // A default lifts the requirement: a parameter marked required with default "10" is expected
      // to be optional.
      f.required = p["required"].GetBool() && def.empty();
    }
    want[p["flag"].GetString()] = f;
  }
  const std::string method = op["method"].GetString();
  // The four body flags are expected together or not at all, depending on whether the operation
  // has a body.
  if (!op["body"].IsNull()) {
    want["file"] = {cli::FlagKind::String, "", false, "path to JSON body file, or '-' for stdin", 'f'};
    want["set"] = {cli::FlagKind::StringArray, "[]", false,
                   "set body field with type inference, e.g. --set spec.replicas=3 (repeatable; nested via dots)"};
    want["set-json"] = {cli::FlagKind::StringArray, "[]", false,
                        "set body field to a JSON value, e.g. --set-json 'tags=[\"a\",\"b\"]' (repeatable; nested via "
                        "dots)"};
    want["set-str"] = {cli::FlagKind::StringArray, "[]", false,
                       "set body field as string, e.g. --set-str spec.replicas=3 (repeatable; nested via dots)"};
  }
  if (!op["output"]["pagination"].IsNull()) {
    want["all"] = {cli::FlagKind::Bool, "false", false, "fetch all pages"};
    want["max-pages"] = {cli::FlagKind::Int, "100", false, "maximum pages to fetch with --all"};
  }
  // The method alone decides this one, so a GET is expected to have no --wait.
  if (method == "POST" || method == "PUT" || method == "DELETE" || method == "PATCH")
    want["wait"] = {cli::FlagKind::Bool, "false", false, "poll until long-running operation completes"};
  want["dry-run"] = {cli::FlagKind::Bool, "false", false, "print resolved request JSON without sending it"};
  want["help"] = {cli::FlagKind::Bool, "false", false, "help for " + std::string(op["use"].GetString()), 'h'};
  return want;
}

TEST(MountFlat, EveryOperationCommandHasExactlyItsFlags) {
  auto root = mountedRoot();
  const auto& data = testing::moduleData();
  // Pins the size of the data, since the loop below would pass without checking anything on an
  // empty array.
  ASSERT_EQ(data.Size(), 65u);
  for (const auto& op : data.GetArray()) {
    const std::string group = lowerFirstWord(op["group"].GetString());
    const std::string use = op["use"].GetString();
    cli::Command* cmd = root->findCommand({group, use});
    ASSERT_NE(cmd, nullptr) << group << " " << use;
    EXPECT_EQ(cmd->shortHelp(), op["short"].GetString()) << use;
    EXPECT_TRUE(cmd->runnable()) << use;

    const auto want = wantedFlags(op);
    std::vector<std::string> got, wantNames;
    // Only the command's names need sorting, as the wanted ones come out of the map in order.
    // Comparing whole lists catches a missing, an extra and a repeated flag alike, and stopping on
    // a mismatch keeps the lookups below from dereferencing a flag that isn't there.
    for (const cli::Flag* f : cmd->flags().all()) got.push_back(f->name());
    for (const auto& [name, _] : want) wantNames.push_back(name);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, wantNames) << use;

    for (const auto& [name, w] : want) {
      const cli::Flag* f = cmd->flags().lookup(name);
      const std::string where = use + " --" + name;
      EXPECT_EQ(f->kind(), w.kind) << where;
      EXPECT_EQ(f->defaultText(), w.def) << where;
      EXPECT_EQ(f->required(), w.required) << where;
      EXPECT_EQ(f->usage(), w.help) << where;
      EXPECT_EQ(f->shorthand(), w.shorthand) << where;
    }
  }
}

TEST(MountFlat, FifteenGroupCommandsUnderModules) {
  auto root = mountedRoot();
  std::vector<std::string> names;
  for (const cli::Command* c : root->makeChildren().commands()) {
    if (c->groupId() != "modules") continue;
    names.push_back(c->name());
    EXPECT_FALSE(c->runnable()) << c->name();
  }
  // The names are compared unsorted, so the order in which the root lists its groups is checked
  // too.
  EXPECT_EQ(names, (std::vector<std::string>{"apis", "batch", "cache", "certs", "debug", "health", "hot", "jwk", "keys",
                                             "mcp", "oauth", "organisation", "policies", "schema", "vorn"}));
  const cli::Command* batch = root->findChild("batch");
  EXPECT_EQ(batch->use(), "batch requests");
  EXPECT_EQ(batch->shortHelp(), "Batch requests operations");
  EXPECT_EQ(root->findChild("vorn")->use(), "vorn oas apis");
  EXPECT_EQ(root->findChild("vorn")->makeChildren().commands().size(), 10u);
}

TEST(MountFlat, RootHelpListsTheGroupsUnderModules) {
  auto root = mountedRoot();
  ferno::StringOutStream out, err;
  root->setOut(out).setErr(err).setArgs({"--help"});
  ASSERT_TRUE(root->execute().has_value());
  const std::string help = out.str();
  const auto modules = help.find("Modules:");
  ASSERT_NE(modules, std::string::npos) << help;
  size_t at = modules;
  for (const char* name : {"apis", "batch", "cache", "certs", "debug", "health", "hot", "jwk", "keys", "mcp", "oauth",
                           "organisation", "policies", "schema", "vorn"}) {
    // Each search starts at the previous hit, the first at the heading, so a name listed out of
    // order is not found. The spaces on both sides keep "hot" from matching inside a longer word.
    at = help.find(std::string("  ") + name + " ", at);
    ASSERT_NE(at, std::string::npos) << name << "\n" << help;
  }
  EXPECT_NE(help.find("Batch requests operations"), std::string::npos);
}

TEST(MountFlat, RequiredPathFlagIsEnforcedBeforeAnyRequest) {
  auto root = mountedRoot();
  ferno::StringOutStream out, err;
  // Everything but --key-id is left as a user might type it, so the error must name that flag
  // alone.
  root->setOut(out).setErr(err).setArgs({"keys", "create-custom-key", "--hashed"});
  auto status = root->execute();
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), "required flag(s) \"key-id\" not set");
}

TEST(MountFlat, EnumFlagsCompleteTheirMembers) {
  auto root = mountedRoot();
  cli::Command* cmd = root->findCommand({"oauth", "purge-lapsed-o-auth-tokens"});
  ASSERT_NE(cmd, nullptr);
  const cli::Flag* scope = cmd->flags().lookup("scope");
  ASSERT_TRUE(static_cast<bool>(scope->completion()));
  // The completion is called directly with no arguments and an empty prefix, so it must offer the
  // full set of values, here a single one.
  EXPECT_EQ(scope->completion()(*cmd, {}, ""), std::vector<std::string>{"lapsed"});
}

TEST(MountFlat, SecondMountConflictsWithItself) {
  auto root = mountedRoot();
  // The first mount already put all the groups on this root, so the error is expected to name
  // "apis", the first of them.
  auto again = MountFlat(*root, factory());
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().text(), "flat mount command \"apis\" conflicts with existing root command");
}

}  // namespace
}  // namespace ferno::generated
