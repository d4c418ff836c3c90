// The forms in which flags and arguments may be written, and the errors for bad ones.
#include <gtest/gtest.h>
#include <sstream>

#include "cli/command.h"
#include "support/out_stream.h"

namespace ferno::cli {
namespace {

// Builds a small tree with one `run` command and a flag of each value type, then checks how
// written forms turn into values, arguments or errors. `parse` executes the whole tree, so the run
// step is what records the arguments, and `ran` tells whether parsing let it through. Tests read
// flags back through `flag`. Nothing resets flags between calls, so each case builds its own tree.
struct ParseTree {
  std::unique_ptr<Command> root = newCommand("app");
  ferno::StringOutStream out, err;
  std::vector<std::string> positional;
  bool ran = false;

  // `output` sits on the root as a persistent flag and the rest belong to `run`, so cases can
  // cover inherited and local flags together.
  ParseTree() {
    root->setOut(out).setErr(err).setSilenceErrors().setSilenceUsage();
    root->persistentFlags().add<std::string>({"output", 'o'}, "table", "output format");
    auto& run = root->addCommand(newCommand("run", "run something"));
    auto& f = run.flags();
    f.add<std::string>({"name", 'n'}, "", "a name");
    f.add<int>({"count", 'c'}, 0, "a count");
    f.add<bool>({"all", 'a'}, false, "everything");
    f.add<bool>({"yes", 'y'}, false, "no prompts");
    // This type splits each value at commas, while the `StringArray` below keeps each use as one
    // item.
    f.add<std::vector<std::string>>("tags", {}, "tags");
    f.add<StringArray>("set", {}, "settings");
    f.add<double>("ratio", 0, "a ratio");
    f.add<std::vector<std::int64_t>>("ids", {}, "ids");
    f.add<std::vector<bool>>("flags", {}, "bools");
    // The step keeps a pointer to this object, so the tree must stay where it was built.
    run.setRun([this](Command&, const std::vector<std::string>& args) -> Status {
      ran = true;
      positional = args;
      return {};
    });
  }

  Status parse(std::vector<std::string> args) {
    root->setArgs(std::move(args));
    return root->execute();
  }
  // Looking up from `run` finds its own flags and the root's persistent ones. The name must exist,
  // since the result is dereferenced unchecked.
  Flag& flag(std::string_view name) { return *root->findCommand({"run"})->lookupFlag(name); }
};

struct FormCase {
  std::vector<std::string> args;
  std::string flag;      // flag to check
  std::string value;     // its valueText() afterwards
  std::vector<std::string> positional;
};

class FlagForms : public ::testing::TestWithParam<FormCase> {};

// `changed()` is checked apart from the value because some cases give a flag its default, such as
// `--name ""` or `--all=false`, where the value alone would prove nothing.
TEST_P(FlagForms, SetsValuesAndLeavesArguments) {
  const FormCase& c = GetParam();
  ParseTree tree;
  auto status = tree.parse(c.args);
  ASSERT_TRUE(status) << status.error().text();
  ASSERT_TRUE(tree.ran);
  EXPECT_EQ(tree.flag(c.flag).valueText(), c.value);
  EXPECT_TRUE(tree.flag(c.flag).changed());
  EXPECT_EQ(tree.positional, c.positional);
}

// A boolean flag never takes the next word: `--all false` leaves the flag true and `false` as an
// argument, so turning it off needs `=`. In `-aynx`, `a` and `y` are booleans and `n` takes the
// rest, `x`. A flag that needs a value takes the next word even if it starts with a dash. Flags of
// `run` may also come before its name; in `--name x run`, `x` is the value and not a command. List
// values are printed with quotes round items that contain a comma, so `a,b` from `--set` stays
// distinct from two tags.
INSTANTIATE_TEST_SUITE_P(
    Cli, FlagForms,
    ::testing::Values(
        FormCase{{"run", "--name=x"}, "name", "x", {}},
        FormCase{{"run", "--name", "x"}, "name", "x", {}},
        FormCase{{"run", "-n", "x"}, "name", "x", {}},
        FormCase{{"run", "-nx"}, "name", "x", {}},
        FormCase{{"run", "-n=x"}, "name", "x", {}},
        FormCase{{"run", "--name=a=b"}, "name", "a=b", {}},
        FormCase{{"run", "--name", ""}, "name", "", {}},
        FormCase{{"run", "--name", "-dash"}, "name", "-dash", {}},
        FormCase{{"run", "-ay"}, "yes", "true", {}},
        FormCase{{"run", "-ayn", "x"}, "name", "x", {}},
        FormCase{{"run", "-aynx"}, "name", "x", {}},
        FormCase{{"run", "--all"}, "all", "true", {}},
        FormCase{{"run", "--all=false"}, "all", "false", {}},
        FormCase{{"run", "-a=false"}, "all", "false", {}},
        FormCase{{"run", "--all", "false"}, "all", "true", {"false"}},
        FormCase{{"run", "a", "--name", "x", "b"}, "name", "x", {"a", "b"}},
        FormCase{{"run", "--name", "x", "--", "--all", "-y"}, "name", "x", {"--all", "-y"}},
        FormCase{{"run", "-", "--name", "x"}, "name", "x", {"-"}},
        FormCase{{"--name", "x", "run"}, "name", "x", {}},
        FormCase{{"--all", "run", "x"}, "all", "true", {"x"}},
        FormCase{{"-o", "json", "run"}, "output", "json", {}},
        FormCase{{"run", "-ojson"}, "output", "json", {}},
        FormCase{{"run", "--count", "-5"}, "count", "-5", {}},
        FormCase{{"run", "--ratio", "2.5"}, "ratio", "2.5", {}},
        FormCase{{"run", "--set", "a,b", "--set", "c"}, "set", "[\"a,b\",c]", {}},
        FormCase{{"run", "--tags", "a,b", "--tags", "c"}, "tags", "[a,b,c]", {}},
        FormCase{{"run", "--tags", "\"x,y\",z"}, "tags", "[\"x,y\",z]", {}},
        FormCase{{"run", "--ids", "1,2", "--ids=3"}, "ids", "[1,2,3]", {}},
        FormCase{{"run", "--flags", "true,F,1"}, "flags", "[true,false,true]", {}}));

// The `--` itself is dropped from the arguments, and `--name` after it is plain text.
TEST(FlagForms, DoubleDashStopsFlagsAndLaterNamesStayArguments) {
  ParseTree tree;
  ASSERT_TRUE(tree.parse({"run", "--", "--name", "x"}));
  EXPECT_FALSE(tree.flag("name").changed());
  EXPECT_EQ(tree.positional, (std::vector<std::string>{"--name", "x"}));
}

// `bind` stores the default in `scopes` at once, before anything is parsed. The first `--scope`
// then discards `read`, and later ones append, giving write and admin.
TEST(FlagForms, ListFlagsReplaceTheirDefaultOnFirstUse) {
  auto root = newCommand("app");
  std::vector<std::string> scopes;
  root->flags().bind<std::vector<std::string>>(scopes, "scope", {"read"}, "scopes");
  root->setRun([](Command&, const std::vector<std::string>&) -> Status { return {}; });
  EXPECT_EQ(scopes, std::vector<std::string>{"read"});
  root->setArgs({"--scope", "write", "--scope", "admin"});
  ASSERT_TRUE(root->execute());
  EXPECT_EQ(scopes, (std::vector<std::string>{"write", "admin"}));
}

struct ErrorCase {
  std::vector<std::string> args;
  std::string message;
};

class FlagErrors : public ::testing::TestWithParam<ErrorCase> {};

// Both parts matter: the exact message, and that the run step was not reached.
TEST_P(FlagErrors, FailBeforeTheRunStep) {
  ParseTree tree;
  auto status = tree.parse(GetParam().args);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text(), GetParam().message);
  EXPECT_FALSE(tree.ran);
}

// For grouped letters the message names the failing letter and the whole group, as in 'z' in -az.
// 99999999999 is a well-formed number but too large for a 32-bit `int`, so it is out of range and
// not a syntax error. For lists the message quotes the full value first and then the item that
// failed, `1,x` and `x`. In `a"b` the quote is the second character of an unquoted field, hence
// column 2.
INSTANTIATE_TEST_SUITE_P(
    Cli, FlagErrors,
    ::testing::Values(
        ErrorCase{{"run", "--nope"}, "unknown flag: --nope"},
        ErrorCase{{"run", "--nope=1"}, "unknown flag: --nope"},
        ErrorCase{{"run", "-z"}, "unknown shorthand flag: 'z' in -z"},
        ErrorCase{{"run", "-az"}, "unknown shorthand flag: 'z' in -az"},
        ErrorCase{{"run", "--name"}, "flag needs an argument: --name"},
        ErrorCase{{"run", "-n"}, "flag needs an argument: 'n' in -n"},
        ErrorCase{{"run", "-an"}, "flag needs an argument: 'n' in -an"},
        ErrorCase{{"run", "---x"}, "bad flag syntax: ---x"},
        ErrorCase{{"run", "--count", "x"},
                  "invalid argument \"x\" for \"-c, --count\" flag: parsing \"x\": invalid syntax"},
        ErrorCase{{"run", "--count=99999999999"},
                  "invalid argument \"99999999999\" for \"-c, --count\" flag: parsing "
                  "\"99999999999\": value out of range"},
        ErrorCase{{"run", "--all=maybe"},
                  "invalid argument \"maybe\" for \"-a, --all\" flag: parsing \"maybe\": invalid "
                  "syntax"},
        ErrorCase{{"run", "--ratio", "abc"},
                  "invalid argument \"abc\" for \"--ratio\" flag: parsing \"abc\": invalid syntax"},
        ErrorCase{{"run", "--ids", "1,x"},
                  "invalid argument \"1,x\" for \"--ids\" flag: parsing \"x\": invalid syntax"},
        ErrorCase{{"run", "--tags", "a\"b"},
                  "invalid argument \"a\\\"b\" for \"--tags\" flag: parse error on line 1, column 2: bare \" in "
                  "non-quoted-field"}));

}  // namespace
}  // namespace ferno::cli
