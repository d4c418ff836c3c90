#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runtime/build_cmd.h"

namespace ferno::runtime {
namespace {

// The command as a module's tree gets it.
std::unique_ptr<cli::Command> build(const CommandSpec& spec) { return buildMountedCmd(spec, {}); }

struct FlagCase {
  std::string_view in;
  std::string_view type;
  std::string_view def;
  cli::FlagKind kind;
  std::string defaultText;
};

// Flag kind and default by location, value type and the Default text.
TEST(ParamFlags, KindAndDefaultFollowTypeAndDefault) {
  const std::vector<FlagCase> cases = {
      {"query", "string", "", cli::FlagKind::String, ""},
      {"query", "string", "abc", cli::FlagKind::String, "abc"},
      {"query", "bool", "", cli::FlagKind::Bool, "false"},
      {"query", "bool", "true", cli::FlagKind::Bool, "true"},
      {"query", "bool", "TRUE", cli::FlagKind::Bool, "false"},
      {"query", "bool", "1", cli::FlagKind::Bool, "false"},
      {"query", "int64", "", cli::FlagKind::Int64, "0"},
      {"query", "int64", "1", cli::FlagKind::Int64, "1"},
      {"query", "int64", "-42", cli::FlagKind::Int64, "-42"},
      {"query", "int64", "12abc", cli::FlagKind::Int64, "0"},
      {"query", "int64", "99999999999999999999", cli::FlagKind::Int64, "9223372036854775807"},
      {"query", "int64", "-99999999999999999999", cli::FlagKind::Int64, "-9223372036854775808"},
      {"query", "float64", "", cli::FlagKind::Float64, "0"},
      {"query", "float64", "2.5", cli::FlagKind::Float64, "2.5"},
      {"query", "float64", "two", cli::FlagKind::Float64, "0"},
      {"query", "[]string", "", cli::FlagKind::StringSlice, "[]"},
      {"query", "[]bool", "", cli::FlagKind::BoolSlice, "[]"},
      {"query", "[]int64", "", cli::FlagKind::Int64Slice, "[]"},
      {"query", "[]float64", "", cli::FlagKind::Float64Slice, "[]"},
      {"query", "uuid", "x", cli::FlagKind::String, "x"},
      {"header", "", "", cli::FlagKind::String, ""},
      // A path parameter is a text flag whatever its value type.
      {"path", "bool", "", cli::FlagKind::String, ""},
      {"path", "int64", "7", cli::FlagKind::String, "7"},
  };
  for (const auto& c : cases) {
    const ParamSpec params[] = {{.Name = "p", .Flag = "p", .In = c.in, .ValueType = c.type, .Help = "help text",
                                 .Default = c.def}};
    CommandSpec spec{.Use = "op", .Method = "GET", .PathTpl = "/{p}", .Params = params};
    auto cmd = build(spec);
    const cli::Flag* flag = cmd->flags().lookup("p");
    ASSERT_NE(flag, nullptr);
    const std::string label = std::string(c.in) + " " + std::string(c.type) + " " + std::string(c.def);
    EXPECT_EQ(flag->kind(), c.kind) << label;
    EXPECT_EQ(flag->defaultText(), c.defaultText) << label;
    EXPECT_EQ(flag->usage(), "help text") << label;
    EXPECT_EQ(flag->shorthand(), 0) << label;
  }
}

struct RequiredCase {
  std::string_view in;
  bool required;
  std::string_view def;
  bool hasBody;
  bool wantMarked;
};

TEST(ParamFlags, RequiredMarking) {
  static constexpr RequestBody body{.MediaType = "application/json"};
  const std::vector<RequiredCase> cases = {
      {"path", true, "", false, true},
      {"path", false, "", false, true},  // a path parameter without default is always required
      {"path", true, "x", false, false},
      {"query", true, "", false, true},
      {"query", false, "", false, false},
      {"query", true, "x", false, false},
      {"header", true, "", true, true},
      {"variable", true, "", false, true},
      {"variable", true, "", true, false},  // may come through the body instead
      {"formData", true, "", true, true},
  };
  for (const auto& c : cases) {
    const ParamSpec params[] = {
        {.Name = "p", .Flag = "p", .In = c.in, .ValueType = "string", .Required = c.required, .Default = c.def}};
    CommandSpec spec{.Use = "op", .Method = "POST", .PathTpl = "/{p}", .Params = params,
                     .RequestBody = c.hasBody ? &body : nullptr};
    auto cmd = build(spec);
    EXPECT_EQ(cmd->flags().lookup("p")->required(), c.wantMarked)
        << c.in << " required=" << c.required << " default=" << c.def << " body=" << c.hasBody;
  }
}

TEST(ParamFlags, DeprecatedParameterFlag) {
  const ParamSpec params[] = {{.Name = "old", .Flag = "old", .In = "query", .ValueType = "string", .Deprecated = true},
                              {.Name = "new", .Flag = "new", .In = "query", .ValueType = "string"}};
  CommandSpec spec{.Use = "op", .Method = "GET", .Params = params};
  auto cmd = build(spec);
  EXPECT_EQ(cmd->flags().lookup("old")->deprecated(), "this flag is deprecated");
  EXPECT_EQ(cmd->flags().lookup("new")->deprecated(), "");
}

TEST(ParamFlags, EnumMembersAreTheCompletionValues) {
  static constexpr std::string_view modes[] = {"detailed", "summary"};
  const ParamSpec params[] = {{.Name = "mode", .Flag = "mode", .In = "query", .ValueType = "string", .Enum = modes},
                              {.Name = "plain", .Flag = "plain", .In = "query", .ValueType = "string"}};
  CommandSpec spec{.Use = "op", .Method = "GET", .Params = params};
  auto cmd = build(spec);
  const cli::Flag* mode = cmd->flags().lookup("mode");
  ASSERT_TRUE(static_cast<bool>(mode->completion()));
  EXPECT_EQ(mode->completion()(*cmd, {}, ""), (std::vector<std::string>{"detailed", "summary"}));
  EXPECT_FALSE(static_cast<bool>(cmd->flags().lookup("plain")->completion()));
}

TEST(ParamFlags, ValueMapHoldsTheBoundVariableUnderTheName) {
  const ParamSpec params[] = {{.Name = "apiID", .Flag = "api-id", .In = "path", .ValueType = "string"},
                              {.Name = "page", .Flag = "page", .In = "query", .ValueType = "int64", .Default = "1"},
                              {.Name = "tags", .Flag = "tags", .In = "query", .ValueType = "[]string"}};
  cli::Command cmd("op");
  for (const auto& p : params) bindParamFlag(cmd, false, p);

  ASSERT_TRUE(cmd.flags().lookup("api-id")->set("a1").has_value());
  ASSERT_TRUE(cmd.flags().lookup("tags")->set("x,y").has_value());
  ASSERT_TRUE(cmd.flags().lookup("tags")->set("z").has_value());
  const OperationValueMap values = readParamValues(cmd, params);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(std::get<std::string>(values.at("apiID")), "a1");
  EXPECT_EQ(std::get<std::int64_t>(values.at("page")), 1);
  EXPECT_EQ(std::get<std::vector<std::string>>(values.at("tags")), (std::vector<std::string>{"x", "y", "z"}));

  // The values are read once: a later change of a flag does not reach them.
  ASSERT_TRUE(cmd.flags().lookup("api-id")->set("a2").has_value());
  EXPECT_EQ(std::get<std::string>(values.at("apiID")), "a1");
}

TEST(BuildCmd, ASpecWhoseFlagsCollideGivesACommandThatFailsWithTheReason) {
  const ParamSpec params[] = {{.Name = "a", .Flag = "same", .In = "query", .ValueType = "string"},
                              {.Name = "b", .Flag = "same", .In = "query", .ValueType = "int64"}};
  CommandSpec spec{.Use = "op", .Method = "GET", .Params = params};
  cli::Command root("vorn");
  root.addCommand(build(spec)).setSilenceErrors();
  root.setArgs({"op", "--same", "x"});
  const Status ran = root.execute();
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().text(), "build command \"op\": flag --same is defined more than once");
}

TEST(BuildCmd, CommandTextsAndMarks) {
  static constexpr std::string_view aliases[] = {"ls"};
  CommandSpec spec{.Use = "list-keys", .Aliases = aliases, .Short = "List keys.", .Long = "All the keys.",
                   .Example = "vorn keys list-keys", .Method = "GET"};
  auto cmd = build(spec);
  EXPECT_EQ(cmd->use(), "list-keys");
  EXPECT_EQ(cmd->aliases(), std::vector<std::string>{"ls"});
  EXPECT_EQ(cmd->shortHelp(), "List keys.");
  EXPECT_EQ(cmd->longHelp(), "All the keys.");
  EXPECT_EQ(cmd->example(), "vorn keys list-keys");
  EXPECT_FALSE(cmd->hidden());
  EXPECT_EQ(cmd->deprecated(), "");
  EXPECT_TRUE(cmd->runnable());

  spec.Hidden = true;
  spec.Deprecated = true;
  auto marked = build(spec);
  EXPECT_TRUE(marked->hidden());
  EXPECT_EQ(marked->deprecated(), "this command is deprecated");
}

TEST(BuildCmd, ScopesReplaceTheLongHelp) {
  static constexpr std::string_view scopes[] = {"read", "write"};
  static constexpr SecurityHint withScopes{.Scopes = scopes};
  static constexpr SecurityHint withoutScopes{.Public = true};
  CommandSpec spec{.Use = "list-keys", .Short = "List keys.", .Long = "Not shown.", .Method = "GET",
                   .Security = &withScopes};
  auto cmd = build(spec);
  EXPECT_EQ(cmd->longHelp(), "List keys.\n\nRequired scopes: read, write");

  spec.Security = &withoutScopes;
  auto plain = build(spec);
  EXPECT_EQ(plain->longHelp(), "Not shown.");
}

}  // namespace
}  // namespace ferno::runtime
