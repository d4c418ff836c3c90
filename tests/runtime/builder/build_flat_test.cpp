#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/global_flags.h"
#include "config/active_manifest.h"
#include "config/hosts.h"
#include "runtime/build_flat.h"
#include "support/out_stream.h"
#include "tests/testkit/spec_list_source.h"

namespace ferno::runtime {
namespace {

// The root has to know the "modules" group, since the commands mounted below it carry that group
// id.
std::unique_ptr<cli::Command> newRoot() {
  auto root = cli::newCommand("vorn", "root");
  root->addGroup("modules", "Modules:");
  return root;
}

std::vector<std::string> childNames(const cli::Command& cmd) {
  std::vector<std::string> names;
  for (const cli::Command* c : cmd.commands()) names.push_back(c->name());
  return names;
}

std::shared_ptr<const OperationSource> source(std::span<const CommandSpec> specs) {
  return std::make_shared<testkit::SpecListSource>("Test API", specs);
}

// Fills in just enough for a command to be built. Tests that need flags, aliases or visibility set
// those fields afterwards.
CommandSpec op(std::string_view group, std::string_view use) {
  return CommandSpec{.Group = group, .Use = use, .Short = "does it", .Method = "GET", .PathTpl = "/x"};
}

// The module's group commands as BuildFlat mounts them under a root, each made (its operations not
// yet), by name.
std::vector<cli::Command*> mountedGroups(cli::Command& root, std::shared_ptr<const OperationSource> specs) {
  EXPECT_TRUE(BuildFlat(root, std::move(specs), {}).has_value());
  return root.makeChildren().commands();
}

TEST(BuildFlat, OneGroupPerExactName) {
  const CommandSpec specs[] = {op("Keys", "list-keys"), op("Batch requests", "batch"), op("Keys", "get-key")};
  auto root = newRoot();
  const std::vector<cli::Command*> groups = mountedGroups(*root, source(specs));
  ASSERT_EQ(groups.size(), 2u);

  const cli::Command& batch = *groups[0];
  EXPECT_EQ(batch.use(), "batch requests");
  EXPECT_EQ(batch.name(), "batch");
  EXPECT_EQ(batch.shortHelp(), "Batch requests operations");

  cli::Command& keys = *groups[1];
  EXPECT_EQ(keys.use(), "keys");
  EXPECT_EQ(keys.shortHelp(), "Keys operations");
  EXPECT_EQ(keys.groupId(), "modules");
  EXPECT_FALSE(keys.runnable());
  EXPECT_TRUE(keys.commands().empty());  // made when the tree asks for them
  EXPECT_EQ(childNames(keys.makeChildren()), (std::vector<std::string>{"get-key", "list-keys"}));
}

// A run that names its operation makes that one record and command; the others wait until something
// needs them all (here: an unknown name), and the command made first stays the same command.
TEST(BuildFlat, NamingAnOperationMakesItAlone) {
  // Counts the records it makes.
  struct Counting : OperationSource {
    std::vector<CommandSpec> specs;
    mutable std::vector<std::size_t> made;
    std::string_view service() const override { return "Test API"; }
    std::size_t size() const override { return specs.size(); }
    OperationHead head(std::size_t i) const override { return {specs[i].Group, specs[i].Use}; }
    std::shared_ptr<const CommandSpec> spec(std::size_t i) const override {
      made.push_back(i);
      return std::make_shared<CommandSpec>(specs[i]);
    }
  };
  static constexpr std::string_view kAliases[] = {"ls"};
  auto counting = std::make_shared<Counting>();
  counting->specs = {op("Keys", "add-key"), op("Keys", "get-key"), op("Keys", "list-keys")};
  counting->specs[2].Aliases = kAliases;
  const std::vector<std::size_t>& made = counting->made;
  auto root = newRoot();
  ASSERT_TRUE(BuildFlat(*root, counting, {}).has_value());
  cli::Command* found = root->child("keys");
  ASSERT_NE(found, nullptr);
  cli::Command& keys = *found;
  EXPECT_TRUE(made.empty());

  cli::Command* get = keys.child("get-key");
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get->name(), "get-key");
  EXPECT_EQ(made, (std::vector<std::size_t>{1}));
  EXPECT_EQ(keys.child("get-key"), get);
  EXPECT_EQ(keys.findChild("ls"), nullptr);  // a reader sees only what is made
  EXPECT_EQ(keys.child("no-such-op"), nullptr);
  EXPECT_EQ(made, (std::vector<std::size_t>{1, 0, 2}));  // an unknown name needs them all
  const cli::Command* list = keys.findChild("ls");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->name(), "list-keys");
  EXPECT_EQ(childNames(keys), (std::vector<std::string>{"add-key", "get-key", "list-keys"}));
  EXPECT_EQ(keys.findChild("get-key"), get);
  EXPECT_EQ(made.size(), 3u);
}

// A group shows in listings when one of its operations would, before its operations are made.
TEST(BuildFlat, GroupAvailabilityFollowsItsOperations) {
  CommandSpec hidden = op("Hidden", "a"), deprecated = op("Old", "b"), mixed = op("Mixed", "c");
  hidden.Hidden = true;
  deprecated.Deprecated = true;
  mixed.Hidden = true;
  const CommandSpec specs[] = {hidden, deprecated, mixed, op("Mixed", "d")};
  auto root = newRoot();
  const std::vector<cli::Command*> groups = mountedGroups(*root, source(specs));
  std::vector<std::string> available;
  for (const cli::Command* group : groups)
    if (group->isAvailable()) available.push_back(group->name());
  EXPECT_EQ(available, (std::vector<std::string>{"mixed"}));
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_EQ(childNames(root->child("mixed")->makeChildren()), (std::vector<std::string>{"c", "d"}));
}

TEST(BuildFlat, MountsGroupsUnderTheRoot) {
  const CommandSpec specs[] = {op("Keys", "list-keys"), op("Vorn OAS APIs", "list-apis-oas")};
  auto root = newRoot();
  ASSERT_TRUE(BuildFlat(*root, source(specs), {}).has_value());
  EXPECT_TRUE(childNames(*root).empty());  // made when the tree asks for them
  EXPECT_EQ(childNames(root->makeChildren()), (std::vector<std::string>{"keys", "vorn"}));
  cli::Command* oas = root->findCommand({"vorn", "list-apis-oas"});
  ASSERT_NE(oas, nullptr);
  EXPECT_EQ(oas->parent()->groupId(), "modules");
}

// The version, or a group's help, needs no other group: a run makes the group commands it names,
// and the root's help lists them all without making them.
TEST(BuildFlat, ARunMakesTheGroupsItNames) {
  const CommandSpec specs[] = {op("Keys", "list-keys"), op("Vorn OAS APIs", "list-apis-oas")};
  auto root = newRoot();
  root->setVersion("1.0");
  ASSERT_TRUE(BuildFlat(*root, source(specs), {}).has_value());
  ferno::StringOutStream out, err;
  root->setOut(out).setErr(err);
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> runs = {
      {{"--version"}, {"help"}}, {{"keys"}, {"help", "keys"}}, {{"--help"}, {"help", "keys"}}};
  for (const auto& [args, made] : runs) {
    SCOPED_TRACE(args.front());
    root->setArgs(args);
    ASSERT_TRUE(root->execute().has_value()) << err.str();
    EXPECT_EQ(childNames(*root), made);
  }
  EXPECT_NE(out.str().find("vorn version 1.0"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("  vorn        Vorn OAS APIs operations"), std::string::npos) << out.str();
}

// A second module's groups join the first one's, made or not; a group name they share conflicts.
TEST(BuildFlat, SecondModuleKeepsTheFirstModulesGroups) {
  const CommandSpec first[] = {op("Keys", "list-keys"), op("Certs", "list-certs")};
  const CommandSpec second[] = {op("Policies", "list-policies")};
  auto root = newRoot();
  ASSERT_TRUE(BuildFlat(*root, source(first), {}).has_value());
  ASSERT_TRUE(BuildFlat(*root, source(second), {}).has_value());
  EXPECT_EQ(childNames(root->makeChildren()), (std::vector<std::string>{"certs", "keys", "policies"}));
  ASSERT_NE(root->findCommand({"keys", "list-keys"}), nullptr);
  ASSERT_NE(root->findCommand({"policies", "list-policies"}), nullptr);

  const CommandSpec third[] = {op("Certs", "get-cert")};
  auto status = BuildFlat(*root, source(third), {});
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), "flat mount command \"certs\" conflicts with existing root command");
}

struct ConflictCase {
  std::vector<std::string_view> groups;
  std::vector<std::string> rootChildren;  // "name" or "name|alias"
  std::string want;
};

TEST(BuildFlat, NameConflictsAddNothing) {
  const std::vector<ConflictCase> cases = {
      {{"Certs", "certs"}, {}, "flat mount command \"certs\" conflicts with another generated command"},
      {{"Hot Reload", "hot stuff"}, {}, "flat mount command \"hot\" conflicts with another generated command"},
      {{"Keys", "Auth"}, {"auth"}, "flat mount command \"auth\" conflicts with existing root command"},
      {{"Search Things"}, {"find|search"}, "flat mount command \"search\" conflicts with existing root command"},
  };
  for (const auto& c : cases) {
    std::vector<CommandSpec> specs;
    for (auto group : c.groups) specs.push_back(op(group, "run"));
    auto root = newRoot();
    for (const auto& child : c.rootChildren) {
      auto bar = child.find('|');
      auto cmd = cli::newCommand(child.substr(0, bar));
      if (bar != std::string::npos) cmd->setAliases({child.substr(bar + 1)});
      root->addCommand(std::move(cmd));
    }
    const auto before = childNames(*root);
    auto status = BuildFlat(*root, source(specs), {});
    ASSERT_FALSE(status.has_value()) << c.want;
    EXPECT_EQ(status.error().text(), c.want);
    EXPECT_EQ(childNames(root->makeChildren()), before) << c.want;
  }
}

TEST(BuildFlat, GroupCommandAloneShowsItsHelp) {
  const CommandSpec specs[] = {op("Keys", "list-keys")};
  auto root = newRoot();
  ASSERT_TRUE(BuildFlat(*root, source(specs), {}).has_value());
  ferno::StringOutStream out, err;
  root->setOut(out).setErr(err).setArgs({"keys"});
  EXPECT_TRUE(root->execute().has_value());
  EXPECT_NE(out.str().find("Keys operations"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("list-keys"), std::string::npos) << out.str();
}

TEST(BuildFlat, MissingRequiredFlagsAreReportedBeforeTheRunStep) {
  const ParamSpec params[] = {{.Name = "keyID", .Flag = "key-id", .In = "path", .ValueType = "string"},
                              {.Name = "scope", .Flag = "scope", .In = "query", .ValueType = "string", .Required = true}};
  CommandSpec spec = op("Keys", "get-key");
  spec.PathTpl = "/keys/{keyID}";
  spec.Params = params;
  const CommandSpec specs[] = {spec};
  auto root = newRoot();
  ASSERT_TRUE(BuildFlat(*root, source(specs), {}).has_value());
  ferno::StringOutStream out, err;
  root->setOut(out).setErr(err).setArgs({"keys", "get-key"});
  auto status = root->execute();
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), "required flag(s) \"key-id\", \"scope\" not set");
}

class HostnameCompletion : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vorn-builder-hosts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    auto manifest = std::make_shared<config::Manifest>();
    manifest->CLI.ConfigDirEnv = "VORN_BUILDER_TEST_CONFIG_DIR";
    config::Bind(manifest);
    ::setenv("VORN_BUILDER_TEST_CONFIG_DIR", dir_.c_str(), 1);
  }
  // Hooks with only the hosts store, which the completion reads.
  static OperationRunHooks hostsOnly() {
    OperationRunHooks hooks;
    hooks.loadHosts = [] { return config::LoadHosts(); };
    return hooks;
  }
  void TearDown() override {
    ::unsetenv("VORN_BUILDER_TEST_CONFIG_DIR");
    config::Bind(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(HostnameCompletion, OffersTheStoredHostNames) {
  auto hosts = config::loadHostsAt((dir_ / "hosts.yml").string());
  ASSERT_TRUE(hosts.has_value());
  hosts->Set("gw.example.com", config::HostEntry{.OAuthToken = "t1"});
  hosts->Set("alpha.example.com", config::HostEntry{.OAuthToken = "t2"});
  ASSERT_TRUE(hosts->Save().has_value());

  auto root = newRoot();
  cli::addGlobalFlags(*root, "VORN_HOST");
  const CommandSpec specs[] = {op("Keys", "list-keys")};
  ASSERT_TRUE(BuildFlat(*root, source(specs), hostsOnly()).has_value());
  const cli::Flag* flag = cli::hostnameFlag(*root);
  ASSERT_TRUE(static_cast<bool>(flag->completion()));
  EXPECT_EQ(flag->completion()(*root, {}, ""),
            (std::vector<std::string>{"alpha.example.com", "gw.example.com"}));
}

TEST_F(HostnameCompletion, NoHostsFileOffersNothing) {
  auto root = newRoot();
  cli::addGlobalFlags(*root, "VORN_HOST");
  ASSERT_TRUE(BuildFlat(*root, source({}), hostsOnly()).has_value());
  EXPECT_TRUE(cli::hostnameFlag(*root)->completion()(*root, {}, "").empty());
}

}  // namespace
}  // namespace ferno::runtime
