/*
 * Checks strict decoding of JSON text into RapidJSON values, and JsonParts, which validates a
 * whole text first and then hands out its elements or members to be decoded one at a time.
 * decodeJSON is the reference for JsonParts: on the same text both must give equal values or the
 * same error. Values are compared as compact JSON, with compactParts producing the side under test
 * and compactValues the expected side for arrays. The last test covers sorting and lookup of
 * members when keys repeat.
 */
#include "support/json_value.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/json_writer.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(DecodeJSON, AcceptsExactlyOneDocument) {
  for (const char* ok : {"{}", " [1, 2] \n", "\"s\"", "0", "-1.5e3", "null", "true"}) {
    EXPECT_TRUE(decodeJSON(ok)) << ok;
  }
  // Besides broken syntax, this list pins down leniencies that must stay off: a second document,
  // trailing commas, comments, single quotes, NaN, a byte order mark and a raw tab inside a
  // string. 1e400 is well formed but too large for a double.
  for (const char* bad : {"", "   ", "pong", "{} {}", "{}\n{}\n", "1 2", "[1,]", "{\"a\":1,}", "01", "1.",
                          ".5", "+1", "NaN", "1e400", "\xEF\xBB\xBF{}", "// c\n{}", "'s'", "[\"a\tb\"]"}) {
    auto r = decodeJSON(bad);
    EXPECT_FALSE(r) << bad;
    if (!r) {
      EXPECT_TRUE(r.error().text().starts_with("invalid JSON: ")) << r.error().text();
    }
  }
  // A NUL byte is not the end of the text: what follows it is more data, not nothing.
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes in the string; built from a plain literal, "[1]\0[2]" would
  // shrink to the valid text "[1]".
  for (const std::string& bad : {"[1]\0[2]"s, "{}\0"s, "1 \0"s, "\0"s, "[1]\n\0\n"s}) {
    SCOPED_TRACE(testing::PrintToString(bad));
    EXPECT_FALSE(decodeJSON(bad));
  }
  auto trailing = decodeJSON("[1]\0[2]"s);
  ASSERT_FALSE(trailing);
  // Offsets count from 0: "[1]" takes 0 to 2, so the NUL at 3 is the first byte too many.
  EXPECT_EQ(trailing.error().text(), "invalid JSON: data after the top-level value at offset 3");
}

TEST(DecodeJSON, NumbersAreExactDoubles) {
  auto doc = decodeJSON("[0.1, 2.2250738585072011e-308, 9007199254740993, 1e-400]");
  ASSERT_TRUE(doc);
  EXPECT_EQ((*doc)[0].GetDouble(), 0.1);
  EXPECT_EQ((*doc)[1].GetDouble(), 2.2250738585072011e-308);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold. It lies halfway between two doubles
  // and rounds to the even one, 2^53.
  EXPECT_EQ((*doc)[2].GetDouble(), 9007199254740992.0);
  // Underflow is accepted and gives zero, while overflow such as 1e400 is an error.
  EXPECT_EQ((*doc)[3].GetDouble(), 0.0);
}

TEST(DecodeJSON, NumbersKeepTheirKindAndNearestValue) {
  auto doc = decodeJSON("[-5, 4294967296, -9223372036854775808, 18446744073709551615, 18446744073709551616,"
                        " -9223372036854775809, 45111111111111111111111e280, 1797693134862315700000e287, 1e-320]");
  ASSERT_TRUE(doc) << doc.error().text();
  const auto& a = *doc;
  EXPECT_TRUE(a[0].IsInt());
  EXPECT_EQ(a[0].GetInt(), -5);
  // 4294967296 is 2^32, one more than a 32-bit unsigned integer holds, so it is kept as a 64-bit
  // integer.
  EXPECT_TRUE(a[1].IsUint64());
  EXPECT_FALSE(a[1].IsUint());
  EXPECT_EQ(a[2].GetInt64(), INT64_MIN);
  EXPECT_EQ(a[3].GetUint64(), UINT64_MAX);
  // This is 2^64, one past the largest unsigned 64-bit value. Integers outside the 64-bit range
  // turn into doubles instead of failing, and the same goes for the next element, one below
  // INT64_MIN.
  EXPECT_TRUE(a[4].IsDouble());
  EXPECT_EQ(a[4].GetDouble(), 18446744073709551616.0);
  EXPECT_EQ(a[5].GetDouble(), -9223372036854775809.0);
  EXPECT_EQ(a[6].GetDouble(), 4.5111111111111111e+302);
  // 1.7976931348623157e+308 is the largest finite double, here spelled with many digits and a
  // smaller exponent. It must be accepted although it sits right at the edge of the range.
  EXPECT_EQ(a[7].GetDouble(), 1.7976931348623157e+308);
  EXPECT_EQ(a[8].GetDouble(), 1e-320);
}

TEST(DecodeJSON, NumbersPastTheLargestDoubleFail) {
  // Values the exponent alone does not show to be too large.
  for (std::string number : {"4511111111111111111e290", "1000000000000000000000e300", "-1e309"}) {
    SCOPED_TRACE(number);
    // In the first case the exponent 290 looks harmless, but 19 digits before it make the value
    // about 4.5e308, past the limit of about 1.8e308.
    auto doc = decodeJSON("[1, " + number + "]");
    ASSERT_FALSE(doc);
    // The offset is that of the number's first character, after the 4 characters of "[1, ".
    EXPECT_EQ(doc.error().text(), "invalid JSON: number out of range at offset 4");
    auto elements = JsonParts::open("[1, " + number + "]");
    ASSERT_FALSE(elements);
    EXPECT_EQ(elements.error().text(), "invalid JSON: number out of range at offset 4");
  }
}

TEST(DecodeJSON, ZerosFarFromOneStayZero) {
  // RapidJSON's own conversion reads these as arbitrary non-zero numbers.
  const char* cases[] = {"0e308", "-0e308", "0.000E+308", "0e-400", "0.0000000000000000000000000",
                         "-0.00000000000000000000000000000", "0.0e-30", "0.0000000000e-20"};
  for (const char* number : cases) {
    SCOPED_TRACE(number);
    // The same characters appear once as a number and once inside a string. Special treatment of
    // zeros must leave the string as it is.
    const std::string json = std::string("[") + number + ", \"" + number + "\"]";
    auto doc = decodeJSON(json);
    ASSERT_TRUE(doc);
    ASSERT_TRUE((*doc)[0].IsDouble());
    EXPECT_EQ((*doc)[0].GetDouble(), 0.0);
    // -0.0 compares equal to 0.0, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit((*doc)[0].GetDouble()), number[0] == '-');
    EXPECT_EQ(stringOf((*doc)[1]), number);
  }
  // Later errors keep their offsets; broken numbers stay broken.
  auto bad = decodeJSON("[0e308, x]");
  ASSERT_FALSE(bad);
  // "[0e308, " is 8 characters long, so x is at offset 8. A change to the zero before it must not
  // shift this.
  EXPECT_EQ(bad.error().text(), "invalid JSON: invalid value at offset 8");
  EXPECT_FALSE(decodeJSON("[00e308]"));
  EXPECT_FALSE(decodeJSON("[0.e308]"));
  EXPECT_FALSE(decodeJSON("[0e]"));
  EXPECT_FALSE(decodeJSON("0e308+"));
}

// The json side is the raw text including its quotes; the want side is the decoded bytes in UTF-8.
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
  // The 10001st bracket is the first one too deep, and counting from 0 it is at offset 10000.
  EXPECT_EQ(r.error().text(), "invalid JSON: exceeded max depth at offset 10000");
  // Brackets inside strings do not count.
  EXPECT_TRUE(decodeJSON("[\"" + std::string(20000, '[') + "\"]"));
}

// Each part of a document, decoded one at a time, is what decoding the whole text gives: the elements
// of a top-level array; the members of a top-level object (keys decoded, repeated ones kept) and the
// elements of the members that are arrays.
std::vector<std::string> compactParts(const JsonParts& parts, std::span<const JsonParts::Span> spans, bool elements = false) {
  std::vector<std::string> seen;
  auto add = [&](const rapidjson::Value& e) { seen.push_back(toJSON(e, JsonStyle::Compact, JsonNumbers::KeepIntegers)); };
  // Pass true for the elements of an array and false for other spans, such as a member's value or
  // the whole document. Both ways call add once per decoded value, in order.
  if (elements) parts.forEachElement(spans, add);
  else parts.forEach(spans, add);
  return seen;
}

// Needs an array, because GetArray asserts on other kinds of value.
std::vector<std::string> compactValues(const rapidjson::Value& array) {
  std::vector<std::string> out;
  for (const auto& e : array.GetArray()) out.push_back(toJSON(e, JsonStyle::Compact, JsonNumbers::KeepIntegers));
  return out;
}

TEST(JsonParts, PartsAreThoseOfTheWholeDocument) {
  // Nesting past a few dozen levels is read by another mode of the reader.
  const std::string deep = std::string(100, '[') + "1" + std::string(100, ']');
  // Lists longer than one run of neighbouring elements, with an element longer than a run.
  std::string numbers = "[", records = "{\"a\":[1],\"keys\":[";
  // The first element gets no comma before it. Each number ends in .5, which makes it a double:
  // 0.5, 7.5, 14.5 and so on.
  for (int i = 0; i < 20000; ++i) numbers += (i ? "," : "") + std::to_string(i * 7) + ".5";
  for (int i = 0; i < 5000; ++i) records += (i ? ", " : "") + std::string("{\"id\":") + std::to_string(i) + "}";
  records += ",\"" + std::string(40000, 'x') + "\",{}],\"b\":[2]}";
  numbers += "]";
  const std::string texts[] = {
      "[]",
      " \n[ ]\t",
      "[1]",
      R"( [ {"a":1,"b":[1,2]} , 2, "x", null, [3] , {} ,[],true,false, -0.5e2 ] )",
      R"([{"s":"] } , ["},{"k]":"{"},"\"]\\",[[[ ]]],{"n":{"m":{"o":[{}]}}}])",
      "[\"bad \xff byte\", \"\\ud800 lone\", {\"\xc3\": 1}]",
      R"([9007199254740993, 0.1, 1e-400])",
      "[" + deep + R"(, {"a":[{"b":2}]}, 3])",
      "{}",
      R"( { "keys" : [ {"b":1,"a":2,"b":3} , 2 ,"x",[3,[4]], {} ] , "pages" : 1 } )",
      R"({"a":[],"b":{"c":[1,2]},"a":[ 1 ],"s":"] }","n":null})",
      R"({"a\"b":1,"\u00e9":[{"x":"y"}],"t":true,"f":-0.5e2,"e":[[],{}]})",
      "{\"bad \xff key\":[\"\\ud800 lone\", \"\xc3\"],\"k\":\"\xe2\x28\"}",
      R"({"big":[9007199254740993, 0.1, 1e-400],"x":{"y":{"z":[{"w":[[]]}]}}})",
      R"({"deep":[)" + deep + "," + deep + R"(],"other":)" + deep + "}",
      numbers,
      records,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 200));
    auto whole = decodeJSON(text);
    ASSERT_TRUE(whole);
    auto parts = JsonParts::open(text);
    ASSERT_TRUE(parts);
    if (whole->IsArray()) {
      ASSERT_EQ(parts->kind(), JsonParts::Kind::Array);
      EXPECT_EQ(compactParts(*parts, parts->elements(), true), compactValues(*whole));
      // A second pass gives the same elements again.
      EXPECT_EQ(compactParts(*parts, parts->elements(), true), compactValues(*whole));
      continue;
    }
    ASSERT_EQ(parts->kind(), JsonParts::Kind::Object);
    // This must be an ASSERT, since the loop below advances an iterator over the decoded members
    // in step with the parts. With unequal counts it could run past the end.
    ASSERT_EQ(parts->members().size(), whole->MemberCount());
    auto expected = whole->MemberBegin();
    for (const auto& m : parts->members()) {
      SCOPED_TRACE(m.key);
      // Members come in document order with repeated keys kept, so the two "a" members of one text
      // are compared separately, each with its own value.
      EXPECT_EQ(m.key, stringOf(expected->name));
      // Wraps the one span of this member's value as a list of length 1, the form compactParts
      // takes.
      EXPECT_EQ(compactParts(*parts, {&m.value, 1}),
                std::vector<std::string>{toJSON(expected->value, JsonStyle::Compact, JsonNumbers::KeepIntegers)});
      EXPECT_EQ(m.isArray, expected->value.IsArray());
      if (m.isArray) {
        EXPECT_EQ(compactParts(*parts, parts->elementsOf(m), true), compactValues(expected->value));
      }
      ++expected;
    }
    // As a map holds them: byte order, the last of repeated keys.
    std::vector<std::string> sorted;
    for (const auto* m : parts->sortedMembers()) sorted.push_back(m->key);
    std::vector<std::string> wanted;
    for (const auto* m : ferno::sortedMembers(*whole)) wanted.push_back(std::string(stringOf(m->name)));
    EXPECT_EQ(sorted, wanted);
  }
}

TEST(JsonParts, FailsAsDecodeJSONBeforeHandingOutAnything) {
  // The 70 opening brackets are matched by 70 closing ones, so the comma after 1 is the sole
  // error, and it lies deep inside.
  const std::string deepBad = std::string(70, '[') + "1,]" + std::string(69, ']');
  for (const std::string& bad :
       {std::string("[1,]"), std::string("[1] [2]"), std::string("[{\"a\":1}, {\"b\":}]"), std::string("[1, 2"),
        std::string("[\"a\tb\"]"), std::string("[1e400]"), std::string("[{\"a\":[1}]"), std::string("[1]\0[2]", 7), std::string("[[1]] \0", 7),
        std::string("{\"a\":[1]}\0", 11), deepBad,
        std::string("{\"a\":1} {}"), std::string("{\"a\":[1,]}"), std::string("{\"a\" 1}"), std::string("{\"a\":[1e400]}"),
        std::string("{\"a\":1,}"), std::string(""), std::string("  "), std::string("pong ["), std::string("1 2")}) {
    SCOPED_TRACE(bad);
    auto whole = decodeJSON(bad);
    ASSERT_FALSE(whole);
    auto parts = JsonParts::open(bad);
    // The whole text is checked on opening. In [{"a":1}, {"b":}] the first element is fine, yet a
    // caller must not get it, as the second is broken.
    ASSERT_FALSE(parts);
    EXPECT_EQ(parts.error().text(), whole.error().text());
  }
  // The object around the arrays counts as a level too, so 10000 brackets inside it make 10001,
  // one over the limit.
  for (const std::string& deep : {std::string(10001, '[') + std::string(10001, ']'),
                                  "{\"a\":" + std::string(10000, '[') + std::string(10000, ']') + "}"}) {
    auto parts = JsonParts::open(deep);
    ASSERT_FALSE(parts);
    EXPECT_EQ(parts.error().text(), decodeJSON(deep).error().text());
  }
}

TEST(JsonParts, OtherDocumentsAreOnePart) {
  for (const char* text : {" 1", "\"[\"", "null", " \"a \\u00e9\" "}) {
    SCOPED_TRACE(text);
    auto parts = JsonParts::open(text);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->kind(), JsonParts::Kind::Other);
    // A named variable is needed here, because the span passed below points at it.
    const JsonParts::Span whole = parts->whole();
    EXPECT_EQ(compactParts(*parts, {&whole, 1}),
              std::vector<std::string>{toJSON(*decodeJSON(text), JsonStyle::Compact, JsonNumbers::KeepIntegers)});
  }
}

TEST(SortedMembers, ByteOrderAndLastDuplicateWins) {
  // Names sort by their bytes: A is 0x41, a is 0x61, b is 0x62, and é starts with 0xC3 in UTF-8.
  // Five members leave four, as the later b replaces the earlier one.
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
  // The value of "a" is the number 2. Looking for a member in something that is not an object
  // gives null, the same as a missing name.
  EXPECT_EQ(findMember((*doc)["a"], "x"), nullptr);
}

}  // namespace
}  // namespace ferno
