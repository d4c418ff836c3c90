/*
 * Fixes the exact text that JSON output takes, from the escaping of one string up to whole
 * documents. The first tests compare with spelled-out text; several later ones write one value by
 * two routes and demand equal text, so a change to one route shows against the other. JsonWriter
 * is driven by token calls that chain: a member needs key() before its value, and a container is
 * closed by its matching end call. Values from decodeJSON go through toJSON() or value(), while
 * raw() and stringLiteral() take JSON text directly.
 */
#include "support/json_writer.h"

#include <sstream>
#include <gtest/gtest.h>

#include "support/json_value.h"
#include "support/out_stream.h"
#include "support/palette.h"

namespace ferno {
namespace {

struct EscapeCase {
  std::string input;
  std::string want;
};

TEST(AppendJSONString, EscapesLikeTheProgramsOtherJSON) {
  const EscapeCase cases[] = {
      {"plain text", R"("plain text")"},
      {"<b>tag</b> & co", R"("\u003cb\u003etag\u003c/b\u003e \u0026 co")"},
      {"quote \" backslash \\ slash /", R"("quote \" backslash \\ slash /")"},
      {"\n\t\r\b\f", R"("\n\t\r\b\f")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"del \x7f stays", "\"del \x7f stays\""},
      {"é 日本 😀", "\"é 日本 😀\""},
      {"line\xE2\x80\xA8para\xE2\x80\xA9", R"("line\u2028para\u2029")"},
      {"bad \xff byte", R"("bad \ufffd byte")"},
      {"cut \xC3", R"("cut \ufffd")"},
      {"surrogate \xED\xA0\x80", R"("surrogate \ufffd\ufffd\ufffd")"},
      {"overlong \xC0\xAF", R"("overlong \ufffd\ufffd")"},
      {"", R"("")"},
      // Past sixteen bytes, where the text is looked at sixteen bytes at a time.
      {"0123456789abcdef<0123456789abcde>", R"("0123456789abcdef\u003c0123456789abcde\u003e")"},
      {"0123456789abcde&", R"("0123456789abcde\u0026")"},
      {"0123456789abcdef0123456789abcdef\x7f\x01\"", "\"0123456789abcdef0123456789abcdef\x7f\\u0001\\\"\""},
      {"0123456789abcdefé0123456789abcdef\xff", R"("0123456789abcdefé0123456789abcdef\ufffd")"},
      {"0123456789abcdef\\0123456789abcdef\n", R"("0123456789abcdef\\0123456789abcdef\n")"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendJSONString(out, c.input);
    EXPECT_EQ(out, c.want) << c.want;
  }
}

TEST(JsonWriter, WritesTheErrorEnvelopeIndentedWithFinalNewline) {
  JsonWriter w(JsonStyle::Indented);
  w.beginObject().key("error").beginObject();
  w.key("code").string("not_authenticated");
  w.key("message").string(
      "not logged in to any vorn host; run `vorn auth login` to authenticate: not authenticated");
  // The final line break comes only from newline(); without it the text ends at the closing brace,
  // as the next test shows.
  w.endObject().endObject().newline();
  EXPECT_EQ(w.str(),
            "{\n"
            "  \"error\": {\n"
            "    \"code\": \"not_authenticated\",\n"
            "    \"message\": \"not logged in to any vorn host; run `vorn auth login` to authenticate: not "
            "authenticated\"\n"
            "  }\n"
            "}\n");
}

TEST(JsonWriter, EscapesTagsInEnvelopeMessages) {
  JsonWriter w(JsonStyle::Indented);
  w.beginObject().key("message").string("bad <b> value").endObject();
  EXPECT_EQ(w.str(), "{\n  \"message\": \"bad \\u003cb\\u003e value\"\n}");
}

TEST(JsonWriter, CompactAndIndentedLayouts) {
  // One token sequence drives both writers, so the layouts can differ in white space only. Empty
  // containers stay on one line even when indented, and 18446744073709551615, the largest 64-bit
  // unsigned value, must not pass through a double, which would round it.
  auto build = [](JsonWriter& w) {
    w.beginObject();
    w.key("a").beginArray().integer(1).number(0.5).boolean(true).null().endArray();
    w.key("b").beginObject().endObject();
    w.key("c").beginArray().endArray();
    w.key("d").beginArray().beginObject().key("x").unsignedInteger(18446744073709551615ull).endObject().endArray();
    w.endObject();
  };
  JsonWriter compact(JsonStyle::Compact);
  build(compact);
  EXPECT_EQ(compact.str(), R"({"a":[1,0.5,true,null],"b":{},"c":[],"d":[{"x":18446744073709551615}]})");
  JsonWriter indented(JsonStyle::Indented);
  build(indented);
  EXPECT_EQ(indented.str(),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    0.5,\n"
            "    true,\n"
            "    null\n"
            "  ],\n"
            "  \"b\": {},\n"
            "  \"c\": [],\n"
            "  \"d\": [\n"
            "    {\n"
            "      \"x\": 18446744073709551615\n"
            "    }\n"
            "  ]\n"
            "}");
}

TEST(JsonWriter, RawKeepsOrderDuplicatesAndNumberLiteralsInTheWritersLayout) {
  JsonWriter w(JsonStyle::Indented);
  w.beginObject().key("summary").string("s").key("body_shape");
  ASSERT_TRUE(w.raw(R"( {"z": 1.50, "a": ["<x>", {}], "z": -0} )"));
  w.endObject();
  EXPECT_EQ(w.str(),
            "{\n"
            "  \"summary\": \"s\",\n"
            "  \"body_shape\": {\n"
            "    \"z\": 1.50,\n"
            "    \"a\": [\n"
            "      \"\\u003cx\\u003e\",\n"
            "      {}\n"
            "    ],\n"
            "    \"z\": -0\n"
            "  }\n"
            "}");
  JsonWriter c(JsonStyle::Compact);
  ASSERT_TRUE(c.beginArray().raw("[1e5, \"a\"]"));
  c.endArray();
  EXPECT_EQ(c.str(), R"([[1e5,"a"]])");
}

TEST(JsonWriter, RawRejectsInvalidTextAndWritesNothing) {
  // Besides broken syntax, this covers empty text and a complete value followed by a second one.
  for (const char* bad : {"", "{", "[1,]", "{} {}", "nope"}) {
    JsonWriter w(JsonStyle::Compact);
    w.beginArray();
    auto st = w.raw(bad);
    EXPECT_FALSE(st) << bad;
    // EXPECT_FALSE lets the test run on, so the error is read only when there is one.
    if (!st) {
      EXPECT_TRUE(st.error().text().starts_with("invalid JSON: ")) << st.error().text();
    }
    // Only the bracket from beginArray() may be there: "[1,]" starts well, yet none of it is
    // written.
    EXPECT_EQ(w.str(), "[") << bad;
  }
}

TEST(JsonWriter, GenericValuesSortMembersAndLastDuplicateWins) {
  auto doc = decodeJSON(R"({"b": 1, "a": {"y": [true, null], "x": "s"}, "B": 0, "b": 2, "": 3})");
  ASSERT_TRUE(doc);
  // Members sort by byte value: the empty key, then "B" (0x42), "a" (0x61) and "b". The second "b"
  // replaces the first, so 2 is written.
  EXPECT_EQ(toJSON(*doc), R"({"":3,"B":0,"a":{"x":"s","y":[true,null]},"b":2})");
}

TEST(JsonWriter, GenericNumbersAreFloat64OrKeepIntegers) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so Float64 writes ...992;
  // 18446744073709551615 rounds to 2^64 and is written as 18446744073709552000. KeepIntegers
  // writes both digit for digit, while numbers with a fraction or exponent come out the same in
  // both modes.
  auto doc = decodeJSON(R"([1.0, 1e23, 0.5, 9007199254740993, -5, 18446744073709551615, 1e-7, 100])");
  ASSERT_TRUE(doc);
  EXPECT_EQ(toJSON(*doc), "[1,1e+23,0.5,9007199254740992,-5,18446744073709552000,1e-7,100]");
  EXPECT_EQ(toJSON(*doc, JsonStyle::Compact, JsonNumbers::KeepIntegers),
            "[1,1e+23,0.5,9007199254740993,-5,18446744073709551615,1e-7,100]");
  // Sixteen characters are the bracket line (2), the line of the 1 (5) and that of 1e+23 (9).
  EXPECT_EQ(toJSON(*doc, JsonStyle::Indented).substr(0, 16), "[\n  1,\n  1e+23,\n");
}

// A generic value without colour is written by a walk of its own: it writes what the token calls
// write (a palette of empty colours takes those), in both layouts, both number modes, and wherever
// the value sits.
TEST(JsonWriter, GenericValuesWithoutColourAreWhatTheTokensWrite) {
  // Three hundred arrays around an object put the "a" member 301 levels down, 602 spaces in when
  // indented.
  const std::string deep = std::string(300, '[') + "{\"a\":[]}" + std::string(300, ']');
  const std::string docs[] = {
      "null", "true", "\"s<\"", "-0.0", "1e300", "[]", "{}", "[[],{},[{}],{\"a\":{}}]",
      R"({"b":1,"a":{"y":[true,null,false],"x":"s"},"B":0,"b":[2,{"c":[[3]]}],"":-5})",
      R"([9007199254740993,18446744073709551615,-9223372036854775808,0.1,1e-7,1.5e21])", deep,
  };
  static constexpr Palette kEmpty{};
  for (const std::string& text : docs) {
    SCOPED_TRACE(text.substr(0, 60));
    auto doc = decodeJSON(text);
    ASSERT_TRUE(doc);
    for (JsonStyle style : {JsonStyle::Compact, JsonStyle::Indented}) {
      for (JsonNumbers numbers : {JsonNumbers::Float64, JsonNumbers::KeepIntegers}) {
        // Writes the value at top level, then as an array element after another, then as an object
        // member. One writer does all three, so the state that value() leaves behind is compared
        // too.
        auto write = [&](const Palette* palette) {
          JsonWriter w(style);
          w.colour(palette);
          w.value(*doc, numbers);
          w.beginArray().integer(1).value(*doc, numbers).beginObject().key("k").value(*doc, numbers).endObject();
          w.endArray();
          return w.take();
        };
        EXPECT_EQ(write(nullptr), write(&kEmpty));
      }
    }
  }
}

// A string literal is written as its decoded string is, in pieces of the literal: escapes, pairs
// of surrogates and multi-byte characters that straddle the pieces' ends, with and without colour.
TEST(JsonWriter, StringLiteralsAreWrittenAsTheirDecodedStrings) {
  const std::string piece(64 << 10, 'x');
  const std::string literals[] = {
      R"("")",
      R"("plain")",
      R"("\" \\ \/ \b \f \n \r \t")",
      R"("\u0000 \u001f \u003c \u003E \u0026 \u0041 \u00e9 \u4e2d \u2028 \u2029 \ufffd")",
      R"("\ud83d\ude00 \uD83D\uDE00 pair")",
      "\"raw é中😀 \xe2\x80\xa8 <&>\"",
      "\"" + piece.substr(1) + "é" + piece + "\"",
      "\"" + piece.substr(2) + "😀" + piece + "\"",
      "\"" + piece.substr(3) + "\\u00e9\\ud83d\\ude00" + piece + "\\n\"",
      "\"" + piece + piece + piece + "\xe2\x80\xa9\"",
  };
  // Visible marks as colours make a misplaced or missing one show up in the compared text.
  static constexpr Palette kColour{"<k>", "<s>", "<n>", "<l>", "", "", "", "</>"};
  for (const std::string& literal : literals) {
    SCOPED_TRACE(literal.substr(0, 80));
    auto decoded = decodeJSON(literal);
    ASSERT_TRUE(decoded);
    // The cast gives both list entries one type, without which the loop's braced list would not
    // compile.
    for (const Palette* palette : {static_cast<const Palette*>(nullptr), &kColour}) {
      JsonWriter fromLiteral(JsonStyle::Indented), fromString(JsonStyle::Indented);
      fromLiteral.colour(palette).beginArray().integer(1).stringLiteral(literal).endArray();
      fromString.colour(palette).beginArray().integer(1).string(stringOf(*decoded)).endArray();
      EXPECT_EQ(fromLiteral.str(), fromString.str());
    }
  }
}

TEST(JsonWriter, StreamsIntoASinkWithTheSameText) {
  // Long strings alternate with short integers, so the sink receives both large and small writes
  // in order.
  std::string big(70000, 'x');
  JsonWriter kept(JsonStyle::Indented);
  ferno::StringOutStream sink;
  JsonWriter streamed(JsonStyle::Indented, sink);
  for (JsonWriter* w : {&kept, &streamed}) {
    w->beginArray();
    for (int i = 0; i < 5; ++i) w->string(big).integer(i);
    w->endArray().newline();
  }
  // The sink is compared only after flush(); the streaming writer's own str() is then empty, as
  // the text went to the sink.
  EXPECT_TRUE(streamed.flush());
  EXPECT_EQ(sink.str(), kept.str());
  EXPECT_TRUE(streamed.str().empty());
}

}  // namespace
}  // namespace ferno
