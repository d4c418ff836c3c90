// Flag kinds: defaults, typed values, bound variables, marks and help lines.
#include <gtest/gtest.h>

#include <stdexcept>

#include "cli/flags.h"

namespace ferno::cli {
namespace {

TEST(FlagValues, DefaultsAsTextPerKind) {
  FlagSet set;
  struct Row {
    Flag& flag;
    std::string_view type;
    std::string defaultText;
  };
  const Row rows[] = {
      {set.addString("s", "table", ""), "string", "table"},
      {set.addBool("b", true, ""), "bool", "true"},
      {set.addInt("i", 100, ""), "int", "100"},
      {set.addInt64("i64", -7, ""), "int64", "-7"},
      {set.addFloat64("f", 0.25, ""), "float64", "0.25"},
      {set.addFloat64("big", 1e6, ""), "float64", "1e+06"},
      {set.addStringArray("sa", {"a,b", "c"}, ""), "stringArray", "[\"a,b\",c]"},
      {set.addStringSlice("ss", {}, ""), "strings", "[]"},
      {set.addBoolSlice("bs", {true, false}, ""), "bools", "[true,false]"},
      {set.addInt64Slice("is", {1, 2}, ""), "int64Slice", "[1,2]"},
      {set.addFloat64Slice("fs", {1.5}, ""), "float64Slice", "[1.5]"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.flag.typeName(), row.type) << row.flag.name();
    EXPECT_EQ(row.flag.defaultText(), row.defaultText) << row.flag.name();
    EXPECT_EQ(row.flag.valueText(), row.defaultText) << row.flag.name();
    EXPECT_FALSE(row.flag.changed());
  }
}

TEST(FlagValues, TypedAccessorsAfterSet) {
  FlagSet set;
  auto& s = set.addString("s", "", "");
  auto& b = set.addBool("b", false, "");
  auto& i = set.addInt("i", 0, "");
  auto& i64 = set.addInt64("i64", 0, "");
  auto& f = set.addFloat64("f", 0, "");
  auto& bs = set.addBoolSlice("bs", {}, "");
  auto& is = set.addInt64Slice("is", {}, "");
  auto& fs = set.addFloat64Slice("fs", {}, "");
  ASSERT_TRUE(s.set("x"));
  ASSERT_TRUE(b.set("true"));
  ASSERT_TRUE(i.set("-12"));
  ASSERT_TRUE(i64.set("9223372036854775807"));
  ASSERT_TRUE(f.set("1e-7"));
  ASSERT_TRUE(bs.set("t,0"));
  ASSERT_TRUE(is.set("-9223372036854775808,3"));
  ASSERT_TRUE(fs.set("0.1,2"));
  EXPECT_EQ(s.stringValue(), "x");
  EXPECT_TRUE(b.boolValue());
  EXPECT_EQ(i.intValue(), -12);
  EXPECT_EQ(i64.int64Value(), INT64_MAX);
  EXPECT_DOUBLE_EQ(f.float64Value(), 1e-7);
  EXPECT_EQ(f.valueText(), "1e-07");
  EXPECT_EQ(bs.boolsValue(), (std::vector<bool>{true, false}));
  EXPECT_EQ(is.int64sValue(), (std::vector<std::int64_t>{INT64_MIN, 3}));
  EXPECT_EQ(fs.float64sValue(), (std::vector<double>{0.1, 2}));
  EXPECT_TRUE(s.changed() && b.changed() && i.changed() && fs.changed());
}

TEST(FlagValues, IntRangeIsCheckedPerKind) {
  FlagSet set;
  EXPECT_FALSE(set.addInt("i", 0, "").set("2147483648"));
  EXPECT_TRUE(set.addInt64("j", 0, "").set("2147483648"));
  EXPECT_FALSE(set.addInt64("k", 0, "").set("9223372036854775808"));
  EXPECT_FALSE(set.addInt64("l", 0, "").set("1.5"));
  EXPECT_FALSE(set.addInt64("m", 0, "").set(""));
}

TEST(FlagValues, AskingTheWrongKindThrows) {
  FlagSet set;
  auto& b = set.addBool("b", false, "");
  EXPECT_THROW((void)b.stringValue(), std::logic_error);
  EXPECT_THROW((void)set.addString("s", "", "").boolValue(), std::logic_error);
}

TEST(FlagValues, BoundVariablesGetDefaultAndValues) {
  FlagSet set;
  std::string host = "stale";
  int limit = 0;
  std::vector<std::string> agents;
  set.bindString(host, "hostname", "", "");
  set.bindInt(limit, "limit", 'l', 20, "");
  set.bindStringArray(agents, "agent", {}, "");
  EXPECT_EQ(host, "");
  EXPECT_EQ(limit, 20);
  ASSERT_TRUE(set.lookup("hostname")->set("h1"));
  ASSERT_TRUE(set.lookupShorthand('l')->set("5"));
  ASSERT_TRUE(set.lookup("agent")->set("codex,claude-code"));
  ASSERT_TRUE(set.lookup("agent")->set("*"));
  EXPECT_EQ(host, "h1");
  EXPECT_EQ(limit, 5);
  EXPECT_EQ(agents, (std::vector<std::string>{"codex,claude-code", "*"}));
  EXPECT_EQ(set.lookup("hostname")->stringValue(), "h1");

  set.lookup("agent")->reset();
  EXPECT_TRUE(agents.empty());
  EXPECT_FALSE(set.lookup("agent")->changed());
}

TEST(FlagValues, RedefinitionIsAProgrammingError) {
  FlagSet set;
  set.addString("output", 'o', "", "");
  EXPECT_THROW(set.addBool("output", false, ""), std::invalid_argument);
  EXPECT_THROW(set.addBool("other", 'o', false, ""), std::invalid_argument);
}

TEST(FlagValues, MarksByName) {
  FlagSet set;
  set.addString("a", "", "");
  ASSERT_TRUE(set.markRequired("a"));
  ASSERT_TRUE(set.markDeprecated("a", "use b"));
  EXPECT_TRUE(set.lookup("a")->required());
  EXPECT_TRUE(set.lookup("a")->hidden());
  EXPECT_EQ(set.lookup("a")->deprecated(), "use b");
  auto missing = set.markHidden("zz");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "no such flag -zz");
}

TEST(FlagValues, AnnotationsAndCompletionAreKept) {
  FlagSet set;
  auto& f = set.addString("format", "", "").setAnnotation("enum", {"pem", "der"}).setCompletionValues({"pem", "der"});
  EXPECT_EQ(f.annotations().at("enum"), (std::vector<std::string>{"pem", "der"}));
  ASSERT_TRUE(f.completion());
}

TEST(FlagUsages, AlignedSortedWithTypesAndDefaults) {
  FlagSet set;
  set.addString("output", 'o', "table", "Output format: table|json|yaml|raw");
  set.addString("hostname", "", "Server hostname");
  set.addBool("debug", false, "Print details").markHidden();
  set.addInt("limit", 20, "Maximum number of results");
  set.addBool("yes", 'y', false, "Skip prompts");
  set.addStringArray("agent", {}, "Target agent id.");
  set.addInt64Slice("ids", {1, 2}, "Ids");
  set.addString("old", "", "Old").markDeprecated("gone");
  EXPECT_EQ(flagUsages(set.all()),
            "      --agent stringArray   Target agent id.\n"
            "      --hostname string     Server hostname\n"
            "      --ids int64Slice      Ids (default [1,2])\n"
            "      --limit int           Maximum number of results (default 20)\n"
            "  -o, --output string       Output format: table|json|yaml|raw (default \"table\")\n"
            "  -y, --yes                 Skip prompts\n");
}

TEST(FlagUsages, EmptyWhenEverythingIsHidden) {
  FlagSet set;
  set.addBool("debug", false, "x").markHidden();
  EXPECT_EQ(flagUsages(set.all()), "");
}

}  // namespace
}  // namespace ferno::cli
