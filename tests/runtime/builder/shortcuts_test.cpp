/*
 * Tests shortcuts, which are extra root commands that run an existing operation with some
 * parameters preset. The tests follow the steps a shortcut goes through: its name is checked, a
 * derived spec is made with the presets as defaults, all shortcuts are compared with the names in
 * use, and the result is mounted. The last fixture mounts a real shortcut, executes it and
 * compares the request path it resolves to.
 */
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/build_flat.h"
#include "runtime/shortcuts.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "tests/testkit/spec_list_source.h"

namespace ferno::runtime {
namespace {

// Mixes locations and types so that both supported and unsupported presets can be tried. The order
// is relied on: tests read entries by index, and ShortcutRun uses the first two.
const ParamSpec kParams[] = {
    {.Name = "apiID", .Flag = "api-id", .In = "path", .ValueType = "string", .Required = true},
    {.Name = "hashed", .Flag = "hashed", .In = "query", .ValueType = "bool"},
    {.Name = "page", .Flag = "page", .In = "query", .ValueType = "int64"},
    {.Name = "ratio", .Flag = "ratio", .In = "query", .ValueType = "float64"},
    {.Name = "weight", .Flag = "weight", .In = "variable", .ValueType = "float64"},
    {.Name = "version", .Flag = "version", .In = "path", .ValueType = "int64"},
    {.Name = "tags", .Flag = "tags", .In = "query", .ValueType = "[]string"},
    {.Name = "X-Trace", .Flag = "trace", .In = "header", .ValueType = "bool"},
};

// The spec only refers to the shortcuts through a span, so the caller's array must live as long as
// the spec is used.
CommandSpec spec(std::span<const CommandShortcut> shortcuts, std::string_view use = "get-api",
                 std::string_view group = "APIs") {
  return CommandSpec{.Group = group, .Use = use, .Shortcuts = shortcuts, .Short = "Get an API.", .Method = "GET",
                     .PathTpl = "/vorn/apis/{apiID}", .Params = kParams};
}

// A bad name is refused, not trimmed or repaired: " api" fails and does not become "api". A tab
// counts as a blank just like a space. The message names the command that owns the shortcut, which
// stays useful when the shortcut's own name is empty.
TEST(ShortcutName, MustBeOneWordWithoutSurroundingBlanks) {
  const std::string message = R"(shortcut for command "get-api" must be a single command name)";
  struct Case {
    std::string use;
    bool ok;
  };
  const Case cases[] = {{"api", true}, {" api", false}, {"api ", false}, {"my api", false}, {"", false},
                        {"  ", false}, {"a\tb", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.use + "\"");
    auto name = shortcutName(c.use, "get-api");
    ASSERT_EQ(name.has_value(), c.ok);
    if (c.ok) EXPECT_EQ(*name, c.use);
    else EXPECT_EQ(name.error().text(), message);
  }
}

// A preset turns into the parameter's default text, and a required parameter that has one stops
// being required. Here "api-id" matches by flag and fills Params[0].
TEST(ShortcutSpec, PresetsBecomeDefaultsAndAreNoLongerRequired) {
  const ShortcutParam presets[] = {{"api-id", "httpbin"}, {"hashed", "true"}, {"page", "-3"}, {"weight", "0.5"}};
  const std::string_view aliases[] = {"ga"};
  CommandSpec original = spec({});
  // Given an alias so that the check on the derived spec proves something: a copied alias would
  // exist on two commands.
  original.Aliases = aliases;
  auto derived = shortcutSpec("api", presets, original);
  ASSERT_TRUE(derived.has_value()) << derived.error().text();
  EXPECT_EQ(derived->spec.Use, "api");
  EXPECT_TRUE(derived->spec.Aliases.empty());
  EXPECT_TRUE(derived->spec.Shortcuts.empty());
  EXPECT_EQ(derived->spec.PathTpl, original.PathTpl);
  // The indices follow kParams, since the derived spec keeps the parameter order.
  EXPECT_EQ(derived->spec.Params[0].Default, "httpbin");
  EXPECT_FALSE(derived->spec.Params[0].Required);
  EXPECT_EQ(derived->spec.Params[1].Default, "true");
  EXPECT_EQ(derived->spec.Params[2].Default, "-3");
  EXPECT_EQ(derived->spec.Params[4].Default, "0.5");
  // The module's own spec stays as it was.
  EXPECT_EQ(kParams[0].Default, "");
  EXPECT_TRUE(kParams[0].Required);
}

// A preset may use the flag or the name of a parameter, so "api-id" and "apiID" hit the same one
// and the second is refused as a repeat. Booleans accept just the words true and false, not "1".
// Type and location are judged together: "2" is a fine int64, yet version is refused because it
// lies in the path. The twenty nines exceed the int64 maximum of 9223372036854775807, which is
// reported as out of range, not as bad syntax.
TEST(ShortcutSpec, PresetsThatDoNotFitAreRefused) {
  struct Case {
    std::vector<ShortcutParam> presets;
    std::string message;
  };
  const Case cases[] = {
      {{{"nope", "x"}}, R"(shortcut "api" param "nope" does not match command "get-api")"},
      {{{"api-id", "x"}, {"apiID", "y"}}, R"(shortcut "api" sets param "apiID" more than once)"},
      {{{"hashed", "yes"}}, R"(shortcut "api" param "hashed": must be true or false)"},
      {{{"hashed", "1"}}, R"(shortcut "api" param "hashed": must be true or false)"},
      {{{"ratio", "0.5"}}, R"(shortcut "api" param "ratio": type float64 is not supported for query params)"},
      {{{"version", "2"}}, R"(shortcut "api" param "version": type int64 is not supported for path params)"},
      {{{"trace", "true"}}, R"(shortcut "api" param "trace": type bool is not supported for header params)"},
      {{{"tags", "a"}}, R"(shortcut "api" param "tags": repeated params are not supported)"},
      {{{"page", "ten"}}, R"(shortcut "api" param "page": parsing "ten": invalid syntax)"},
      {{{"page", "99999999999999999999"}},
       R"(shortcut "api" param "page": parsing "99999999999999999999": value out of range)"},
      {{{"weight", "heavy"}}, R"(shortcut "api" param "weight": parsing "heavy": invalid syntax)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto derived = shortcutSpec("api", c.presets, spec({}));
    ASSERT_FALSE(derived.has_value());
    EXPECT_EQ(derived.error().text(), c.message);
  }
}

// Shortcuts are compared with the root names and with each other across all specs, so two
// different operations cannot both claim "ls". Name and preset errors come out of the same call.
TEST(ValidateShortcuts, NamesMustBeFreeAtTheRootAndAmongShortcuts) {
  const CommandShortcut keys[] = {{.Use = "keys"}};
  const CommandShortcut auth[] = {{.Use = "auth"}};
  const CommandShortcut ls[] = {{.Use = "ls"}};
  const CommandShortcut twoWords[] = {{.Use = "list all"}};
  // Both entries are valid. The failure in their case comes from withWrongPreset in the second
  // spec, which shows that the check continues past specs without errors.
  const CommandShortcut badPreset[] = {{.Use = "free"}, {.Use = "ok"}};
  const std::vector<std::string> inUse = {"auth", "commands", "", "keys", "k"};
  struct Case {
    std::vector<CommandSpec> specs;
    std::string message;
  };
  const ShortcutParam wrong[] = {{"hashed", "maybe"}};
  const CommandShortcut withWrongPreset[] = {{.Use = "x", .Params = wrong}};
  const Case cases[] = {
      {{spec(keys)}, R"(shortcut "keys" conflicts with root command)"},
      {{spec(auth)}, R"(shortcut "auth" conflicts with root command)"},
      {{spec(ls), spec(ls, "list-apis")}, R"(shortcut "ls" conflicts with another shortcut)"},
      {{spec(twoWords)}, R"(shortcut for command "get-api" must be a single command name)"},
      {{spec(badPreset), spec(withWrongPreset)}, R"(shortcut "x" param "hashed": must be true or false)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto status = ValidateShortcuts(c.specs, inUse);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().text(), c.message);
  }
  // A single "ls" passes against the same names, so the refusal above is due to the duplicate.
  EXPECT_TRUE(ValidateShortcuts(std::vector<CommandSpec>{spec(ls)}, inUse).has_value());
}

// The root's own children are sorted, so "auth" precedes "search" although it was added later.
// Each name is followed by its aliases. The groups come after them and are not sorted in: "keys"
// stands behind "search".
TEST(RootCommandNames, RootChildrenInNameOrderThenTheGroups) {
  auto root = cli::newCommand("vorn", "root");
  root->addCommand(cli::newCommand("search", "s"));
  auto auth = cli::newCommand("auth", "a");
  auth->setAliases({"login-group"});
  root->addCommand(std::move(auth));
  std::vector<std::unique_ptr<cli::Command>> groups;
  groups.push_back(cli::newCommand("keys", "k"));
  groups.back()->setAliases({"k"});
  EXPECT_EQ(rootCommandNames(*root, groups), (std::vector<std::string>{"auth", "login-group", "search", "keys", "k"}));
}

// The spec's group "APIs" takes the root name "apis", which the shortcut also wants. The conflict
// must be found before anything is attached, or the caller would be left with a half-built root.
TEST(BuildFlat, ShortcutConflictWithAGroupMountsNothing) {
  const CommandShortcut keys[] = {{.Use = "apis"}};
  const CommandSpec specs[] = {spec(keys)};
  auto root = cli::newCommand("vorn", "root");
  root->addGroup(std::string(kModulesGroupID), "Modules:");
  auto status = BuildFlat(*root, std::make_shared<testkit::SpecListSource>("Test API", specs), {});
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), R"(shortcut "apis" conflicts with root command)");
  EXPECT_TRUE(root->makeChildren().commands().empty());
}

// A shortcut command runs the operation with its presets, which the user may still override.
class ShortcutRun : public ::testing::Test {
 protected:
  // Mounts the shortcut on a new root, executes it and returns the path that the invoke hook
  // resolved. An error from mounting or from execution is passed on as the result.
  Result<std::string> run(std::vector<std::string> args) {
    const ShortcutParam presets[] = {{"api-id", "httpbin"}, {"hashed", "true"}};
    const CommandShortcut shortcuts[] = {{.Use = "hb", .Params = presets}};
    CommandSpec getApi = spec(shortcuts);
    // The remaining parameters are left out; version, for example, is a path parameter that has no
    // placeholder in PathTpl.
    getApi.Params = std::span<const ParamSpec>(kParams).first(2);  // apiID and hashed
    const CommandSpec specs[] = {getApi};
    OperationRunHooks hooks{
        .loadHostOptions = [](cli::Command&, std::string_view, bool, bool) -> Result<HostClientOptions> {
          return HostClientOptions{.Host = "gw.example.com", .Client = {}};
        },
        .readBody = [](std::string_view, ferno::InStream&) -> Result<std::string> { return std::string(); },
        .invoke = [this](const Context&, const OperationInputs& in,
                         const OperationOptions& options) -> Result<InvokeResult> {
          // Resolves the inputs into a request without sending it, so the test sees how presets
          // and user values end up in the path and query.
          auto resolved = resolveOperationRequest(in, options.Spec, options.Client);
          if (!resolved) return fail(resolved.error());
          path = resolved->path;
          return InvokeResult{.body = "{}", .dryRun = nullptr};
        },
        .writeDryRun = [](ferno::OutStream&, const std::shared_ptr<const DryRunRequest>&) -> Status { return {}; },
        .formatOutput = [](std::string_view, std::string_view, ferno::OutStream&, const OutputHints&) -> Status {
          return {};
        },
        .loadHosts = {},
        .isTerminal = {},
    };
    root_ = cli::newCommand("vorn", "root");
    root_->addGroup(std::string(kModulesGroupID), "Modules:");
    if (auto ok = mountShortcuts(*root_, specs, hooks); !ok) return fail(ok.error());
    // The shortcut is called directly under the root, with no group command in between.
    args.insert(args.begin(), "hb");
    root_->setOut(out_).setErr(err_).setArgs(args);
    if (auto ok = root_->execute(); !ok) return fail(ok.error());
    return path;
  }

  std::string path;
  std::unique_ptr<cli::Command> root_;
  ferno::StringOutStream out_, err_;
};

TEST_F(ShortcutRun, PresetsAreSentUnlessTheUserOverridesThem) {
  auto preset = run({});
  ASSERT_TRUE(preset.has_value()) << preset.error().text();
  EXPECT_EQ(*preset, "/vorn/apis/httpbin?hashed=true");

  cli::Command* cmd = root_->findChild("hb");
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->groupId(), kModulesGroupID);
  EXPECT_TRUE(cmd->aliases().empty());
  // kParams marks this parameter as required; the preset lifts that, so the run without arguments
  // above could succeed.
  EXPECT_FALSE(cmd->flags().lookup("api-id")->required());
  EXPECT_EQ(cmd->flags().lookup("api-id")->defaultText(), "httpbin");

  // This run replaces root_ and destroys the tree cmd points into, so the checks on cmd have to
  // come before it.
  auto overridden = run({"--api-id", "echo", "--hashed=false"});
  ASSERT_TRUE(overridden.has_value()) << overridden.error().text();
  // An explicit false is sent as hashed=false; it neither falls back to the preset nor drops out
  // of the query.
  EXPECT_EQ(*overridden, "/vorn/apis/echo?hashed=false");
}

}  // namespace
}  // namespace ferno::runtime
