/*
 * Checks which control flags a built command receives, what they are called once parameter flags
 * have taken their names, and what help text they carry. Two tests call controlFlagName directly
 * on a bare command. The others describe an operation as a CommandSpec, turn it into a command
 * with build() and inspect the resulting flag set. None of the commands is executed, so the tests
 * are about registration and wording, not about what a flag does when it is given.
 */
#include "runtime/control_flags.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/build_cmd.h"

namespace ferno::runtime {
namespace {

// Passes empty hooks, which is enough because the tests look at flags and do not execute the
// command.
std::unique_ptr<cli::Command> build(const CommandSpec& spec) {
  return buildMountedCmd(spec, {});
}

// The fixed help text works as a marker: a test that looks up a contested name and finds this text
// knows that the parameter kept the name and the control flag moved aside.
ParamSpec queryParam(std::string_view flag) {
  return ParamSpec{.Name = flag, .Flag = flag, .In = "query", .ValueType = "string", .Help = "a parameter (query)"};
}

// The candidates are tried in order: the base name, then the ferno- prefix, then a counter that
// starts at 2. With "file" and "ferno-file" taken the result is "ferno-file-2"; there is no "-1"
// step.
TEST(ControlFlagName, CountsUpPastTakenNames) {
  struct Case {
    std::vector<std::string> taken;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{}, "file"},
      {{"file"}, "ferno-file"},
      {{"file", "ferno-file"}, "ferno-file-2"},
      {{"file", "ferno-file", "ferno-file-2"}, "ferno-file-3"},
      {{"ferno-file"}, "file"},  // the base name is free, so it is taken
  };
  for (const auto& c : cases) {
    cli::Command cmd("op");
    for (const auto& name : c.taken) cmd.flags().add<std::string>(name, "", "");
    EXPECT_EQ(controlFlagName(cmd, "file"), c.want) << "taken: " << c.taken.size();
  }
}

// Persistent flags sit in a set of their own. A search limited to flags() would find "wait" free
// here and return a name the command already uses.
TEST(ControlFlagName, SeesPersistentFlagsOfTheCommandItself) {
  cli::Command cmd("op");
  cmd.persistentFlags().add<bool>("wait", false, "");
  EXPECT_EQ(controlFlagName(cmd, "wait"), "ferno-wait");
}

// Which control flags an operation gets, by method, body and pagination.
TEST(ControlFlags, PresenceFollowsMethodBodyAndPagination) {
  // Static storage lets the table and the specs hold plain pointers to these objects.
  static constexpr RequestBody body{.MediaType = "application/json"};
  static constexpr PaginationHint paging{.Strategy = "offset", .TokenParam = "page"};
  struct Case {
    std::string_view method;
    const RequestBody* body;
    const PaginationHint* paging;
    std::vector<std::string> want;
  };
  // The body flags depend on the body pointer, the paging flags on the pagination hint, and "wait"
  // on the method. The method is compared with its case intact, so "post" gets no "wait" while
  // "POST" does. PUT without a body still gets it, and "dry-run" appears in each row.
  const std::vector<Case> cases = {
      {"GET", nullptr, nullptr, {"dry-run"}},
      {"HEAD", nullptr, nullptr, {"dry-run"}},
      {"post", &body, nullptr, {"file", "set", "set-json", "set-str", "dry-run"}},
      {"POST", &body, nullptr, {"file", "set", "set-json", "set-str", "wait", "dry-run"}},
      {"PUT", nullptr, nullptr, {"wait", "dry-run"}},
      {"PATCH", &body, nullptr, {"file", "set", "set-json", "set-str", "wait", "dry-run"}},
      {"DELETE", nullptr, &paging, {"all", "max-pages", "wait", "dry-run"}},
      {"GET", nullptr, &paging, {"all", "max-pages", "dry-run"}},
  };
  for (const auto& c : cases) {
    CommandSpec spec{.Use = "op", .Method = c.method, .RequestBody = c.body, .Output = {.Pagination = c.paging}};
    auto cmd = build(spec);
    std::vector<std::string> names;
    for (const cli::Flag* f : cmd->flags().all()) names.push_back(f->name());
    std::vector<std::string> want = c.want;
    want.push_back("help");  // built in, after the command's own flags
    // Comparing whole vectors checks the registration order as well as the presence of each name,
    // so adding or moving a control flag changes the expected lists.
    EXPECT_EQ(names, want) << c.method;
  }
}

TEST(ControlFlags, KindsDefaultsAndHelp) {
  static constexpr RequestBody body{.MediaType = "application/json"};
  static constexpr PaginationHint paging{.Strategy = "offset"};
  // A body and pagination on a POST bring out all eight control flags on one command, a
  // combination the presence table does not have.
  CommandSpec spec{.Use = "op", .Method = "POST", .RequestBody = &body, .Output = {.Pagination = &paging}};
  auto cmd = build(spec);
  // Defaults are compared in their text form: an empty repeatable flag shows "[]", the integer 100
  // shows "100". A shorthand of 0 means the flag has none.
  struct Want {
    std::string name;
    cli::FlagKind kind;
    std::string def;
    char shorthand;
    std::string help;
  };
  const std::vector<Want> wants = {
      {"file", cli::FlagKind::String, "", 'f', "path to JSON body file, or '-' for stdin"},
      {"set", cli::FlagKind::StringArray, "[]", 0,
       "set body field with type inference, e.g. --set spec.replicas=3 (repeatable; nested via dots)"},
      {"set-json", cli::FlagKind::StringArray, "[]", 0,
       "set body field to a JSON value, e.g. --set-json 'tags=[\"a\",\"b\"]' (repeatable; nested via dots)"},
      {"set-str", cli::FlagKind::StringArray, "[]", 0,
       "set body field as string, e.g. --set-str spec.replicas=3 (repeatable; nested via dots)"},
      {"all", cli::FlagKind::Bool, "false", 0, "fetch all pages"},
      {"max-pages", cli::FlagKind::Int, "100", 0, "maximum pages to fetch with --all"},
      {"wait", cli::FlagKind::Bool, "false", 0, "poll until long-running operation completes"},
      {"dry-run", cli::FlagKind::Bool, "false", 0, "print resolved request JSON without sending it"},
  };
  for (const auto& w : wants) {
    const cli::Flag* f = cmd->flags().lookup(w.name);
    // ASSERT leaves the test here, so a missing flag is reported by name instead of being
    // dereferenced below.
    ASSERT_NE(f, nullptr) << w.name;
    EXPECT_EQ(f->kind(), w.kind) << w.name;
    EXPECT_EQ(f->defaultText(), w.def) << w.name;
    EXPECT_EQ(f->shorthand(), w.shorthand) << w.name;
    EXPECT_EQ(f->usage(), w.help) << w.name;
    EXPECT_FALSE(f->required()) << w.name;
  }
}

// The parameter keeps "file", so the control flag becomes "ferno-file" but still holds the
// shorthand 'f'. A required body also adds a hint to the help of the body flags.
TEST(ControlFlags, ParameterNamedFileOnRequiredBody) {
  static constexpr RequestBody body{.Required = true, .MediaType = "application/json"};
  const ParamSpec params[] = {queryParam("file")};
  CommandSpec spec{.Use = "op", .Method = "POST", .Params = params, .RequestBody = &body};
  auto cmd = build(spec);

  const cli::Flag* file = cmd->flags().lookup("ferno-file");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->shorthand(), 'f');
  EXPECT_EQ(cmd->flags().lookup("file")->usage(), "a parameter (query)");
  // The hint has to quote the name the file flag ended up with, because --file would set the query
  // parameter.
  const std::string suffix = " (use --ferno-file, --set, or --set-str)";
  EXPECT_EQ(file->usage(), "path to JSON body file, or '-' for stdin" + suffix);
  EXPECT_EQ(cmd->flags().lookup("set")->usage(),
            "set body field with type inference, e.g. --set spec.replicas=3 (repeatable; nested via dots)" + suffix);
  EXPECT_EQ(cmd->flags().lookup("set-str")->usage(),
            "set body field as string, e.g. --set-str spec.replicas=3 (repeatable; nested via dots)" + suffix);
}

// The example inside the help text must follow the rename. If it still said --set-str, a user
// copying it would fill the query parameter instead of the body field.
TEST(ControlFlags, SetHelpNamesItsOwnRenamedFlag) {
  static constexpr RequestBody body{.MediaType = "application/json"};
  const ParamSpec params[] = {queryParam("set-str")};
  CommandSpec spec{.Use = "op", .Method = "POST", .Params = params, .RequestBody = &body};
  auto cmd = build(spec);
  EXPECT_EQ(cmd->flags().lookup("ferno-set-str")->usage(),
            "set body field as string, e.g. --ferno-set-str spec.replicas=3 (repeatable; nested via dots)");

  const ParamSpec setJSON[] = {queryParam("set-json")};
  CommandSpec clash{.Use = "op", .Method = "POST", .Params = setJSON, .RequestBody = &body};
  auto renamed = build(clash);
  EXPECT_EQ(renamed->flags().lookup("set-json")->usage(), "a parameter (query)");
  EXPECT_EQ(renamed->flags().lookup("ferno-set-json")->usage(),
            "set body field to a JSON value, e.g. --ferno-set-json 'tags=[\"a\",\"b\"]' (repeatable; nested via "
            "dots)");
}

// A POST without a body still gets "wait". Both earlier candidates belong to parameters, so the
// search moves on to "ferno-wait-2".
TEST(ControlFlags, WaitGivesWayTwice) {
  const ParamSpec params[] = {queryParam("wait"), queryParam("ferno-wait")};
  CommandSpec spec{.Use = "op", .Method = "POST", .Params = params};
  auto cmd = build(spec);
  const cli::Flag* wait = cmd->flags().lookup("ferno-wait-2");
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->usage(), "poll until long-running operation completes");
}

// "max-pages" keeps its own name but mentions another flag, so its help depends on how "all" was
// resolved. The clash on "dry-run" is settled separately.
TEST(ControlFlags, MaxPagesHelpNamesTheActualAllFlag) {
  static constexpr PaginationHint paging{.Strategy = "cursor"};
  const ParamSpec params[] = {queryParam("all"), queryParam("dry-run")};
  CommandSpec spec{.Use = "op", .Method = "GET", .Params = params, .Output = {.Pagination = &paging}};
  auto cmd = build(spec);
  ASSERT_NE(cmd->flags().lookup("ferno-all"), nullptr);
  EXPECT_EQ(cmd->flags().lookup("max-pages")->usage(), "maximum pages to fetch with --ferno-all");
  EXPECT_NE(cmd->flags().lookup("ferno-dry-run"), nullptr);
}

}  // namespace
}  // namespace ferno::runtime
