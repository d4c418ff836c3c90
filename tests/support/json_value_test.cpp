#include "support/json_value.h"

#include <string>

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(DecodeJSON, AcceptsExactlyOneDocument) {
  for (const char* ok : {"{}", " [1, 2] \n", "\"s\"", "0", "-1.5e3", "null", "true"}) {
    EXPECT_TRUE(decodeJSON(ok)) << ok;
  }
  for (const char* bad : {"", "   ", "pong", "{} {}", "{}\n{}\n", "1 2", "[1,]", "{\"a\":1,}", "01", "1.",
                          ".5", "+1", "NaN", "1e400", "\xEF\xBB\xBF{}", "// c\n{}", "'s'", "[\"a\tb\"]"}) {
    auto r = decodeJSON(bad);
    EXPECT_FALSE(r) << bad;
    if (!r) {
      EXPECT_TRUE(r.error().text().starts_with("invalid JSON: ")) << r.error().text();
    }
  }
}

TEST(DecodeJSON, NumbersAreExactDoubles) {
  auto doc = decodeJSON("[0.1, 2.2250738585072011e-308, 9007199254740993, 1e-400]");
  ASSERT_TRUE(doc);
  EXPECT_EQ((*doc)[0].GetDouble(), 0.1);
  EXPECT_EQ((*doc)[1].GetDouble(), 2.2250738585072011e-308);
  EXPECT_EQ((*doc)[2].GetDouble(), 9007199254740992.0);
  EXPECT_EQ((*doc)[3].GetDouble(), 0.0);
}

struct StringCase {
  std::string json;
  std::string want;
};

TEST(DecodeJSON, DecodedStringsAreValidUTF8) {
  const StringCase cases[] = {
      {"\"a\xff" "b\"", "a\xEF\xBF\xBD" "b"},
      {"\"\xED\xA0\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"("\ud800")", "\xEF\xBF\xBD"},
      {R"("\ud800\u0041")", "\xEF\xBF\xBD" "A"},
      {R"("\udc00x")", "\xEF\xBF\xBDx"},
      {R"("\ud800\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"("\\ud800")", "\\ud800"},
      {R"("\u00e9\n")", "\xC3\xA9\n"},
  };
  for (const auto& c : cases) {
    auto doc = decodeJSON(c.json);
    ASSERT_TRUE(doc) << c.json;
    EXPECT_EQ(stringOf(*doc), c.want) << c.json;
  }
}

TEST(DecodeJSON, NestingIsLimitedToTenThousandLevels) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(decodeJSON(nested(10000)));
  auto r = decodeJSON(nested(10001));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "invalid JSON: exceeded max depth at offset 10000");
  // Brackets inside strings do not count.
  EXPECT_TRUE(decodeJSON("[\"" + std::string(20000, '[') + "\"]"));
}

TEST(SortedMembers, ByteOrderAndLastDuplicateWins) {
  auto doc = decodeJSON(R"({"b":1,"a":2,"b":3,"A":4,"é":5})");
  ASSERT_TRUE(doc);
  auto members = sortedMembers(*doc);
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(stringOf(members[0]->name), "A");
  EXPECT_EQ(stringOf(members[1]->name), "a");
  EXPECT_EQ(stringOf(members[2]->name), "b");
  EXPECT_EQ(members[2]->value.GetInt(), 3);
  EXPECT_EQ(stringOf(members[3]->name), "é");
  ASSERT_NE(findMember(*doc, "b"), nullptr);
  EXPECT_EQ(findMember(*doc, "b")->GetInt(), 3);
  EXPECT_EQ(findMember(*doc, "c"), nullptr);
  EXPECT_EQ(findMember((*doc)["a"], "x"), nullptr);
}

}  // namespace
}  // namespace ferno
