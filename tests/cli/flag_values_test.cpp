// Flag kinds: defaults, typed values, bound variables and marks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "cli/flag.h"
#include "cli/flag_set.h"

namespace ferno::cli {
namespace {

// Exercises single flags and the set that owns them: type names, text forms, typed reading, bound
// variables and clashing names. A flag is made by add or bind, takes text through set, and is read
// back with value, which throws when asked for the wrong type. Look-ups return the flag held by
// the set, so a change made through one is seen by other holders of the reference.
TEST(FlagValues, DefaultsAsTextPerKind) {
  FlagSet set;
  struct Row {
    Flag& flag;
    std::string_view type;
    std::string defaultText;
  };
  // Rows keep references while later rows add more flags, so the set must not move flags it
  // already holds. In the list forms an element containing a comma is quoted: "a,b" and c become
  // ["a,b",c].
  const Row rows[] = {
      {set.add<std::string>("s", "table", ""), "string", "table"},
      {set.add<bool>("b", true, ""), "bool", "true"},
      {set.add<int>("i", 100, ""), "int", "100"},
      {set.add<std::int64_t>("i64", -7, ""), "int64", "-7"},
      {set.add<double>("f", 0.25, ""), "float64", "0.25"},
      {set.add<double>("big", 1e6, ""), "float64", "1e+06"},
      {set.add<StringArray>("sa", {"a,b", "c"}, ""), "stringArray", "[\"a,b\",c]"},
      {set.add<std::vector<std::string>>("ss", {}, ""), "strings", "[]"},
      {set.add<std::vector<bool>>("bs", {true, false}, ""), "bools", "[true,false]"},
      {set.add<std::vector<std::int64_t>>("is", {1, 2}, ""), "int64Slice", "[1,2]"},
      {set.add<std::vector<double>>("fs", {1.5}, ""), "float64Slice", "[1.5]"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.flag.typeName(), row.type) << row.flag.name();
    EXPECT_EQ(row.flag.defaultText(), row.defaultText) << row.flag.name();
    // Until a value is set, the current text equals the default and the flag counts as unchanged.
    EXPECT_EQ(row.flag.valueText(), row.defaultText) << row.flag.name();
    EXPECT_FALSE(row.flag.changed());
  }
}

TEST(FlagValues, TypedAccessorsAfterSet) {
  FlagSet set;
  auto& s = set.add<std::string>("s", "", "");
  auto& b = set.add<bool>("b", false, "");
  auto& i = set.add<int>("i", 0, "");
  auto& i64 = set.add<std::int64_t>("i64", 0, "");
  auto& f = set.add<double>("f", 0, "");
  auto& bs = set.add<std::vector<bool>>("bs", {}, "");
  auto& is = set.add<std::vector<std::int64_t>>("is", {}, "");
  auto& fs = set.add<std::vector<double>>("fs", {}, "");
  ASSERT_TRUE(s.set("x"));
  ASSERT_TRUE(b.set("true"));
  ASSERT_TRUE(i.set("-12"));
  ASSERT_TRUE(i64.set("9223372036854775807"));
  ASSERT_TRUE(f.set("1e-7"));
  // "t" and "0" are accepted spellings of true and false.
  ASSERT_TRUE(bs.set("t,0"));
  ASSERT_TRUE(is.set("-9223372036854775808,3"));
  ASSERT_TRUE(fs.set("0.1,2"));
  EXPECT_EQ(s.value<std::string>(), "x");
  EXPECT_TRUE(b.value<bool>());
  EXPECT_EQ(i.value<int>(), -12);
  EXPECT_EQ(i64.value<std::int64_t>(), INT64_MAX);
  EXPECT_DOUBLE_EQ(f.value<double>(), 1e-7);
  // The text form writes at least two exponent digits, so 1e-7 reads back as 1e-07.
  EXPECT_EQ(f.valueText(), "1e-07");
  EXPECT_EQ(bs.value<std::vector<bool>>(), (std::vector<bool>{true, false}));
  EXPECT_EQ(is.value<std::vector<std::int64_t>>(), (std::vector<std::int64_t>{INT64_MIN, 3}));
  EXPECT_EQ(fs.value<std::vector<double>>(), (std::vector<double>{0.1, 2}));
  EXPECT_TRUE(s.changed() && b.changed() && i.changed() && fs.changed());
}

TEST(FlagValues, IntRangeIsCheckedPerKind) {
  FlagSet set;
  // 2147483648 is 2^31, one more than a 32-bit int can hold; the same text fits the int64 kind.
  EXPECT_FALSE(set.add<int>("i", 0, "").set("2147483648"));
  EXPECT_TRUE(set.add<std::int64_t>("j", 0, "").set("2147483648"));
  // 2^63 is one above the int64 maximum. It is refused rather than clamped, and so are a fraction
  // and an empty text.
  EXPECT_FALSE(set.add<std::int64_t>("k", 0, "").set("9223372036854775808"));
  EXPECT_FALSE(set.add<std::int64_t>("l", 0, "").set("1.5"));
  EXPECT_FALSE(set.add<std::int64_t>("m", 0, "").set(""));
}

TEST(FlagValues, AskingTheWrongKindThrows) {
  FlagSet set;
  auto& b = set.add<bool>("b", false, "");
  EXPECT_THROW((void)b.value<std::string>(), std::logic_error);
  EXPECT_THROW((void)set.add<std::string>("s", "", "").value<bool>(), std::logic_error);
}

TEST(FlagValues, BoundVariablesGetDefaultAndValues) {
  FlagSet set;
  // Starts with other text to show that binding writes the default at once, even an empty one.
  std::string host = "stale";
  int limit = 0;
  std::vector<std::string> agents;
  set.bind<std::string>(host, "hostname", "", "");
  set.bind<int>(limit, {"limit", 'l'}, 20, "");
  set.bind<StringArray>(agents, "agent", {}, "");
  EXPECT_EQ(host, "");
  EXPECT_EQ(limit, 20);
  ASSERT_TRUE(set.lookup("hostname")->set("h1"));
  ASSERT_TRUE(set.lookupShorthand('l')->set("5"));
  // This kind does not split at commas, and each call appends, so two calls give two elements.
  ASSERT_TRUE(set.lookup("agent")->set("codex,claude-code"));
  ASSERT_TRUE(set.lookup("agent")->set("*"));
  EXPECT_EQ(host, "h1");
  EXPECT_EQ(limit, 5);
  EXPECT_EQ(agents, (std::vector<std::string>{"codex,claude-code", "*"}));
  EXPECT_EQ(set.lookup("hostname")->value<std::string>(), "h1");
}

TEST(FlagValues, RedefinitionIsRefusedAndKeptAsTheSetsStatus) {
  FlagSet set;
  Flag& output = set.add<std::string>({"output", 'o'}, "", "");
  ASSERT_TRUE(set.status());
  set.add<bool>("output", false, "");
  // A second clash, on the shorthand this time. The status keeps the first error, so its text
  // still speaks of "output".
  set.add<bool>({"other", 'o'}, false, "");
  ASSERT_FALSE(set.status());
  EXPECT_EQ(set.status().error().text(), "flag redefined: output");
  // The refused flags are not part of the set.
  EXPECT_EQ(set.lookup("output"), &output);
  EXPECT_EQ(set.lookup("other"), nullptr);
  EXPECT_EQ(set.lookupShorthand('o'), &output);

  // A separate set, because the first one would go on reporting its earlier error.
  FlagSet shorthand;
  shorthand.add<std::string>({"output", 'o'}, "", "");
  shorthand.add<bool>({"other", 'o'}, false, "");
  ASSERT_FALSE(shorthand.status());
  EXPECT_EQ(shorthand.status().error().text(),
            "unable to redefine \"o\" shorthand for flag \"other\": it's already used for \"output\" flag");
}

TEST(FlagValues, BuiltInFlagsComeLastAndGiveUpTheirShorthand) {
  FlagSet set;
  Flag& help = set.add<bool>({"help", 'h'}, false, "").markBuiltIn();
  Flag& version = set.add<bool>({"version", 'v'}, false, "").markBuiltIn();
  // Takes "h" from help without a clash, because help was marked built-in beforehand; an ordinary
  // holder of the shorthand would cause an error.
  Flag& host = set.add<std::string>({"host", 'h'}, "", "");
  ASSERT_TRUE(set.status());
  EXPECT_EQ(set.lookupShorthand('h'), &host);
  // Zero means the flag has no shorthand; it can still be found by its long name.
  EXPECT_EQ(help.shorthand(), 0);
  EXPECT_EQ(set.lookup("help"), &help);
  // Built-in flags move behind the others although they were added first, and keep their own
  // order.
  EXPECT_EQ(set.all(), (std::vector<Flag*>{&host, &help, &version}));
}

TEST(FlagValues, CompletionIsKept) {
  FlagSet set;
  auto& f = set.add<std::string>("format", "", "").setCompletionValues({"pem", "der"});
  ASSERT_TRUE(f.completion());
}

}  // namespace
}  // namespace ferno::cli
