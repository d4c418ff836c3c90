/*
 * Pins the YAML written for decoded JSON values, both as exact text and by reading it back with
 * yaml-cpp. The scalar tests settle when a string stays plain, is quoted or becomes a block. The
 * document tests place such strings at various depths, and the writer tests demand that every
 * route gives the same bytes: appendYAML, writeYAML, the mapping and sequence writers, whole
 * strings and strings in pieces. The mapping and sequence writers send their text to an output
 * stream and need finish() before that stream is read.
 */
#include "support/yaml_writer.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "support/json_value.h"
#include "support/out_stream.h"
#include "tests/testkit/broken_streams.h"

namespace ferno {
namespace {

// Bad JSON is recorded as a failure and gives an empty string, so the calling test goes on.
// ASSERT_TRUE cannot be used here, because it returns without a value.
std::string yamlOf(const std::string& json) {
  auto doc = decodeJSON(json);
  EXPECT_TRUE(doc) << json;
  std::string out;
  if (doc) appendYAML(out, *doc);
  return out;
}

TEST(AppendYAML, BlockStyleWithTwoSpaceIndentAndSortedKeys) {
  // The key "y" is quoted because YAML 1.1 readers take a bare y for a boolean. A nested sequence
  // starts on its parent's dash line, so [3, [4]] gives "- - 3" and then "- - 4" two columns
  // further in.
  EXPECT_EQ(yamlOf(R"({"b": 1, "a": "x", "list": [1, "two", {"k": true, "j": null}, [], [3, [4]]],
                      "empty": {}, "none": [], "nested": {"z": 1.5e6, "y": 0.00001, "deeper": {"q": 42}}})"),
            "a: x\n"
            "b: 1\n"
            "empty: {}\n"
            "list:\n"
            "  - 1\n"
            "  - two\n"
            "  - j: null\n"
            "    k: true\n"
            "  - []\n"
            "  - - 3\n"
            "    - - 4\n"
            "nested:\n"
            "  deeper:\n"
            "    q: 42\n"
            "  \"y\": 1e-05\n"
            "  z: 1.5e+06\n"
            "none: []\n");
}

TEST(AppendYAML, NumberForms) {
  // Integers take the same form as fractions: 100000 stays as it is while 1234567 becomes
  // 1.234567e+06, and 0.0001 stays while 0.00001 becomes 1e-05. The exponent has at least two
  // digits, and 1.0 loses its fraction.
  EXPECT_EQ(yamlOf(R"({"count": 1500000, "n": 42, "a": 1234567, "b": 100000, "c": 0.0001, "d": 0.00001,
                      "e": 1.0, "f": -2.5})"),
            "a: 1.234567e+06\nb: 100000\nc: 0.0001\ncount: 1.5e+06\nd: 1e-05\ne: 1\nf: -2.5\n\"n\": 42\n");
}

TEST(AppendYAML, TopLevelScalarsAndEmptyCollections) {
  EXPECT_EQ(yamlOf("42"), "42\n");
  EXPECT_EQ(yamlOf("null"), "null\n");
  EXPECT_EQ(yamlOf("\"hello\""), "hello\n");
  // Without the quotes this string would read back as a boolean.
  EXPECT_EQ(yamlOf("\"true\""), "\"true\"\n");
  EXPECT_EQ(yamlOf("{}"), "{}\n");
  EXPECT_EQ(yamlOf("[]"), "[]\n");
  EXPECT_EQ(yamlOf("[{\"a\": {}}]"), "- a: {}\n");
}

TEST(AppendYAML, LastDuplicateKeyWins) { EXPECT_EQ(yamlOf(R"({"a": 1, "a": 2})"), "a: 2\n"); }

TEST(AppendYAML, MultiLineStringsUseLiteralBlocks) {
  // The header records the final line breaks: "|-" for none, "|" for one, "|+" for more. The last
  // case begins with spaces, so its header also states the indentation, 2; a reader would
  // otherwise take the first line's four columns as the block's indentation, and the line "x" at
  // two would fall outside it.
  EXPECT_EQ(yamlOf(R"({"a": "one\ntwo", "b": "one\n", "c": "x\n\n", "d": ["p\nq"], "e": "  lead\nx"})"),
            "a: |-\n"
            "  one\n"
            "  two\n"
            "b: |\n"
            "  one\n"
            "c: |+\n"
            "  x\n"
            "\n"
            "d:\n"
            "  - |-\n"
            "    p\n"
            "    q\n"
            "e: |2-\n"
            "    lead\n"
            "  x\n");
}

struct ScalarCase {
  std::string input;
  std::string want;
};

TEST(YamlScalar, QuotesOnlyWhereNeeded) {
  const ScalarCase cases[] = {
      {"gw.internal", "gw.internal"},
      {"abc123", "abc123"},
      {"http://localhost:8080", "http://localhost:8080"},
      {"it's", "it's"},
      {"a,b", "a,b"},
      {"é日本", "é日本"},
      {"", R"("")"},
      {"true", R"("true")"},
      {"True", R"("True")"},
      {"yes", R"("yes")"},
      {"off", R"("off")"},
      {"y", R"("y")"},
      {"null", R"("null")"},
      {"~", R"("~")"},
      {"123", R"("123")"},
      {"1.5", R"("1.5")"},
      {"-1", R"("-1")"},
      {".5", R"(".5")"},
      {".inf", R"(".inf")"},
      {"0x1F", R"("0x1F")"},
      {"2024-01-01", R"("2024-01-01")"},
      {"<<", R"("<<")"},
      {"a: b", "'a: b'"},
      {"key:", "'key:'"},
      {"a #b", "'a #b'"},
      {"#comment", "'#comment'"},
      {"- item", "'- item'"},
      {"-", "'-'"},
      {"'quoted'", "'''quoted'''"},
      {"\"dq\"", "'\"dq\"'"},
      {"@at", "'@at'"},
      {"*star", "'*star'"},
      {"&anchor", "'&anchor'"},
      {"!tag", "'!tag'"},
      {"{x}", "'{x}'"},
      {"[x]", "'[x]'"},
      {"|", "'|'"},
      {">", "'>'"},
      {"%", "'%'"},
      {"`", "'`'"},
      {"...", "'...'"},
      {" lead", "' lead'"},
      {"trail ", "'trail '"},
      {"line\nbreak", R"("line\nbreak")"},
      {"tab\there", R"("tab\there")"},
      {"cr\r", R"("cr\r")"},
      {"bell\a", R"("bell\a")"},
      {std::string("nul\0", 4), R"("nul\0")"},
      {"esc\x1b", R"("esc\e")"},
      {"\x7f", R"("\x7F")"},
      {"nel\xC2\x85", R"("nel\x85")"},
      {"ls\xE2\x80\xA8", R"("ls\u2028")"},
      {"bom\xEF\xBB\xBF", R"("bom\uFEFF")"},
      {"bad\xff", R"("bad\uFFFD")"},
      {"back\\slash", "back\\slash"},
      {"q\"\\\n", R"("q\"\\\n")"},
      {"No", R"("No")"},
      {"=", R"("=")"},
      // Past sixteen bytes, where the text is looked at sixteen bytes at a time.
      {"abcdefghijklmnopqr plain text", "abcdefghijklmnopqr plain text"},
      {"abcdefghij\x7fklmnopqrstu", R"("abcdefghij\x7Fklmnopqrstu")"},
      {"abcdefghij\tklmnopqrstu", R"("abcdefghij\tklmnopqrstu")"},
      {"abcdefghijklmnopqr\xC2\x85", R"("abcdefghijklmnopqr\x85")"},
      {"abcdefghij\xC2\x85klmnopqrstu", R"("abcdefghij\x85klmnopqrstu")"},
      {"abcdefghij\"klmnopqrstu\\vwxyz0123456789\x01", R"("abcdefghij\"klmnopqrstu\\vwxyz0123456789\x01")"},
      {"\x01" "abcdefghijklmnop\"qrstuvwxyz0123456789é\"", R"("\x01abcdefghijklmnop\"qrstuvwxyz0123456789é\"")"},
      {"abcdefghijklmnopqré日本", "abcdefghijklmnopqré日本"},
      {"abcdefghijklmnopqr: x", "'abcdefghijklmnopqr: x'"},
      {"abcdefghijklmnop #x", "'abcdefghijklmnop #x'"},
      // Either side of 64 bytes, where short text is judged in one pass.
      {std::string(62, 'a') + ": ", "'" + std::string(62, 'a') + ": '"},
      {std::string(63, 'a') + ": ", "'" + std::string(63, 'a') + ": '"},
      {std::string(62, 'a') + " #", "'" + std::string(62, 'a') + " #'"},
      {std::string(63, 'a') + " #", "'" + std::string(63, 'a') + " #'"},
      {std::string(64, 'a'), std::string(64, 'a')},
      {std::string(65, 'a'), std::string(65, 'a')},
      {std::string(63, 'a') + "\x01", "\"" + std::string(63, 'a') + "\\x01\""},
      {std::string(64, 'a') + "\x01", "\"" + std::string(64, 'a') + "\\x01\""},
      {"-" + std::string(63, 'a'), "'-" + std::string(63, 'a') + "'"},
      {"-" + std::string(64, 'a'), "'-" + std::string(64, 'a') + "'"},
  };
  // Around 64 bytes the cases place the deciding pair on either side of the edge: 62 letters and
  // ": " fill exactly 64 bytes, while after 63 letters the colon is byte 64 and the space byte 65,
  // so neither half alone shows that quotes are needed.
  for (const auto& c : cases) EXPECT_EQ(yamlScalar(c.input), c.want) << c.want;
}

TEST(YamlScalar, EveryFormReadsBackAsTheSameString) {
  // No input holds invalid UTF-8, which is replaced on writing and could not compare equal.
  const std::vector<std::string> inputs = {
      "gw.internal", "", "true", "123", "a: b", "key:", "a #b", "#c", "- x", "'q'", "\"d\"", "@", "*", "&",
      "!", "{x}", "[x]", "|", ">", "%", "`", "...", "---", " lead", "trail ", "line\nbreak", "tab\tx",
      "cr\r", "nul" + std::string(1, '\0'), "esc\x1b", "\x7f", "nel\xC2\x85", "ls\xE2\x80\xA8",
      "a,b", "a]b", "a}b", "x: y: z", "?", "? x", ":x", "a:b", "é日本", "back\\slash", "=", "<<",
      "http://h:1/p?q=1#f", "a\"b'c", "0", "-", "-a", "~x", "%x", "Null", "NO",
  };
  for (const auto& s : inputs) {
    const std::string scalar = yamlScalar(s);
    // Puts the scalar in three places with different rules: as a mapping value, as a key and as a
    // sequence item.
    const std::string doc = "v: " + scalar + "\n" + scalar + ": k\nl:\n  - " + scalar + "\n";
    YAML::Node node;
    // yaml-cpp throws on text it cannot parse; catching it here reports that scalar and lets the
    // loop go on to the rest.
    try {
      node = YAML::Load(doc);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "parse failed for " << scalar << ": " << e.what();
      continue;
    }
    EXPECT_EQ(node["v"].as<std::string>(), s) << scalar;
    EXPECT_EQ(node["l"][0].as<std::string>(), s) << scalar;
    bool foundKey = false;
    // The key is compared as a string, whatever style it was written in. IsScalar() comes before
    // the value is converted, as converting a sequence to a string would throw.
    for (const auto& kv : node)
      if (kv.first.as<std::string>() == s && kv.second.IsScalar() && kv.second.as<std::string>() == "k") foundKey = true;
    EXPECT_TRUE(foundKey) << scalar;
    // Plain output only where the text cannot be taken for another type.
    if (!scalar.empty() && scalar[0] != '"' && scalar[0] != '\'') {
      // yaml-cpp gives "?" as the tag of an untagged plain scalar and "!" for a quoted one.
      EXPECT_EQ(node["v"].Tag(), "?") << scalar;
    }
  }
}

TEST(AppendYAML, DocumentsReadBackWithTheSameStrings) {
  const std::vector<std::string> values = {
      "one\ntwo", "one\n", "x\n\n", "\nlead", "  indented\nx", "a\n  \nb", "trailing \nspace ", "tab\tin\nline",
      "\n", " \n ", "cr\r\nlf", "k: v\n- x\n# c", "end\n\n\n", "\tx\ny", "x\n\ty\n",
  };
  for (const auto& v : values) {
    std::string json = "{\"k\": [\"";
    // Only these three characters are escaped for JSON, which is enough for the list above; a
    // value with a quote, a backslash or another control would need its own branch.
    for (char c : v) {
      if (c == '\n') json += "\\n";
      else if (c == '\r') json += "\\r";
      else if (c == '\t') json += "\\t";
      else json += c;
    }
    // The prefix {"k": [" is 8 characters long, so substr(8) is the escaped value alone. The
    // right-hand side is built before += changes json, so the closing text is not part of that
    // copy.
    json += "\"], \"m\": {\"s\": \"" + json.substr(8) + "\"}}";
    const std::string yaml = yamlOf(json);
    YAML::Node node;
    try {
      node = YAML::Load(yaml);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "parse failed: " << e.what() << "\n" << yaml;
      continue;
    }
    // The same string is read from a sequence item and from a nested mapping, where block text is
    // laid out under different parents.
    EXPECT_EQ(node["k"][0].as<std::string>(), v) << yaml;
    EXPECT_EQ(node["m"]["s"].as<std::string>(), v) << yaml;
  }
}

TEST(AppendYAML, TopLevelStringsAndLongKeysReadBack) {
  // The \n in these raw literals is a JSON escape, decoded by decodeJSON. A plain --- at the top
  // level would be read as a document marker, so it must come out quoted.
  for (const std::string json : {R"("a\nb")", R"("  a\nb")", R"("\nx\n")", R"("x: y")", R"("---")"}) {
    const std::string yaml = yamlOf(json);
    auto doc = decodeJSON(json);
    ASSERT_TRUE(doc);
    EXPECT_EQ(YAML::Load(yaml).as<std::string>(), stringOf(*doc)) << yaml;
  }
  // YAML limits a key written as "key: value" to 1024 characters, so one of 1500 needs the
  // explicit "? " form. The search expects a line break before it because "b" sorts first.
  const std::string longKey(1500, 'k');
  const std::string yaml = yamlOf("{\"" + longKey + "\": {\"a\": 1}, \"b\": 2}");
  EXPECT_NE(yaml.find("\n? kkk"), std::string::npos);
  YAML::Node node = YAML::Load(yaml);
  EXPECT_EQ(node[longKey]["a"].as<int>(), 1);
  EXPECT_EQ(node["b"].as<int>(), 2);
}

TEST(WriteYAML, StreamsTheSameText) {
  std::string json = "[";
  for (int i = 0; i < 5000; ++i) json += (i ? "," : "") + std::string(R"({"name": "n", "text": "a\nb", "i": 1})");
  json += "]";
  auto doc = decodeJSON(json);
  ASSERT_TRUE(doc);
  std::string kept;
  appendYAML(kept, *doc);
  ferno::StringOutStream streamed;
  EXPECT_TRUE(writeYAML(streamed, *doc));
  EXPECT_EQ(streamed.str(), kept);
  // A failing output must come back as a false result, which is how a caller learns that the
  // document is incomplete.
  testkit::BrokenOutput bad;
  EXPECT_FALSE(writeYAML(bad, *doc));
}

TEST(YamlMappingWriter, StringLiteralInPiecesWritesWhatTheDecodedStringWrites) {
  // Each style hangs on the whole string: on its first and last bytes, on what lies anywhere in it,
  // and on its line breaks. Small pieces put every character and escape at a piece's edge.
  const std::string tail(70000, 'a');
  // Several literals hide what decides the style until late: 70000 plain letters come before a ":
  // ", a final line break or a quote. Others only begin like another type, such as "truely" and
  // "123abc". The lone surrogate has to be accepted by decodeJSON too, or the assertion below
  // stops the test.
  const std::vector<std::string> literals = {
      R"("")",
      R"("plain text")",
      R"("true")", R"("No")", R"("~")", R"("123abc")", R"("-.5")", R"("+.inf")", R"("truely")",
      R"("- dash")", R"("# hash")", R"(" leading")", R"("trailing ")", R"("ends:")", R"("...dots")",
      R"("'quoted' it's")", R"("aaaaaaaa: b")", R"("aaaaaaaa #b")", R"("a:b a# b")",
      R"("aaaaaaaaaaaa\u0007")", R"("aaaaaaaaaaaa\u0085")", R"("aaaaaaaaaaaa\u2028")", R"("aaaaaaaaaaaa\t")",
      R"("\" \\ \/ \b \f \r")",
      R"("caf\u00e9 \u4e2d \ud83d\ude00 pair")", "\"raw é中😀 \xe2\x80\xa9\"", R"("lone \ud800 x")",
      R"("line1\nline2")", R"("line1\nline2\n")", R"("a\n\n\n")", R"("a\n\nb")", R"(" indented\nx")",
      R"("\nstarts with a break")", R"("\n\n")", R"("  \n ")", R"("tab\tin\na block")",
      R"("a\nb\u0001")", R"("\u0001 first\nthen: more\n")", "\"é\\n😀\\nü\"", R"("aaaaaaaaaaaaaa\nlast")",
      "\"" + tail + "é: x\"", "\"" + tail + "\\n" + tail + "\\n\\n\"", "\"" + tail + "\\ud83d\\ude00'\"",
  };
  // The one member "k" written by `write` into a fresh mapping.
  auto member = [](const Palette* palette, const auto& write) {
    ferno::StringOutStream out;
    YamlMappingWriter mapping(out, palette);
    mapping.key("k");
    write(mapping);
    EXPECT_TRUE(mapping.finish());
    return out.str();
  };
  static constexpr Palette kPainted{"<k>", "<s>", "<n>", "<l>", "", "", "", "</>"};
  const std::vector<std::size_t> pieceSizes = {1, 2, 3, 7, kJsonStringPieceBytes};
  for (const Palette* palette : {static_cast<const Palette*>(nullptr), &kPainted}) {
    for (const std::string& literal : literals) {
      SCOPED_TRACE(literal.substr(0, 80));
      const auto decoded = decodeJSON(literal);
      ASSERT_TRUE(decoded);
      // The decoded value written whole is the reference for all piece sizes under the same
      // palette.
      const std::string want = member(palette, [&](YamlMappingWriter& m) { m.value(*decoded); });
      for (const std::size_t pieceBytes : pieceSizes) {
        SCOPED_TRACE(pieceBytes);
        EXPECT_EQ(member(palette, [&](YamlMappingWriter& m) { m.stringLiteral(literal, pieceBytes); }), want);
      }
    }
  }
}

TEST(YamlSequenceWriter, EachItemAsIfWrittenAlone) {
  // Items whose keys resemble the item's before: the order of keys learnt from one item must serve
  // only an item with exactly its keys.
  const std::string longKey(1500, 'k');
  // Seventy keys in descending order, k70 to k1, so the written order is the reverse of the order
  // read.
  const std::string many = [] {
    std::string o = "{";
    for (int i = 70; i >= 1; --i) o += (i == 70 ? "\"k" : ",\"k") + std::to_string(i) + "\": " + std::to_string(i);
    return o + "}";
  }();
  // Neighbouring items are near misses: the same keys in another order, keys of equal length that
  // differ inside, duplicates in different places, and "ab", "c" against "a", "bc", which are the
  // same letters divided differently. Reusing a key order for any item but an exact match would
  // misplace a value.
  const std::vector<std::string> lists = {
      R"([{"b": 1, "a": 2}, {"a": 3, "b": 4}, {"b": 5, "a": 6}])",
      R"([{"a": 1, "m": 2, "z": 3}, {"a": 1, "n": 2, "z": 3}, {"a": 1, "m": 2, "z": 3}])",
      R"([{"ab": 1, "key_1x": 2}, {"ab": 1, "key_2x": 2}, {"ab": 1, "key_0x": 2}])",
      R"([{"x": 0, "ab": 1, "c": 2, "y": 3}, {"x": 0, "a": 1, "bc": 2, "y": 3}])",
      R"([{"a": 1, "b": 2, "a": 3}, {"a": 1, "b": 2, "b": 3}, {"a": 1, "b": 2, "a": 4}, {"b": 1, "a": 2, "b": 3}])",
      R"([{"b": {"d": 1, "c": 2}, "a": 1}, {"b": {"c": 3, "d": 4}, "a": 2}, {"a": {"d": 5, "c": 6}, "b": 3}])",
      R"([{"k": {"b": 1, "a": 2}}, {"b": 1, "a": 2}, [{"b": 3, "a": 4}, {"a": 5, "b": 6}], {"a": 7, "b": 8}])",
      R"([{"item10": 1, "item2": 2, "item1": 3}, {"item10": 4, "item2": 5, "item1": 6}, {"item2": 7, "item10": 8, "item1": 9}])",
      R"([{"true": 1, "a: b": 2, "": 3, "é": 4}, {"true": 5, "a: b": 6, "": 7, "é": 8}, {"": 9, "a: b": 0, "true": 1, "é": 2}])",
      "[{\"" + longKey + "\": 1, \"b\": 2}, {\"x\": {\"" + longKey + "\": 3, \"b\": 4}}, {\"" + longKey + "\": 5, \"b\": 6}]",
      "[" + many + ", " + many + ", {\"a\": 1, \"b\": 2}, " + many + "]",
  };
  static constexpr Palette kPainted{"<k>", "<s>", "<n>", "<l>", "", "", "", "</>"};
  for (const Palette* palette : {static_cast<const Palette*>(nullptr), &kPainted}) {
    for (const std::string& list : lists) {
      SCOPED_TRACE(list.substr(0, 120));
      const auto doc = decodeJSON(list);
      ASSERT_TRUE(doc);
      std::string alone;
      // A new writer for each item has no earlier item to learn from, so the joined text is the
      // reference for the shared writer below.
      for (const auto& item : doc->GetArray()) {
        ferno::StringOutStream out;
        YamlSequenceWriter writer(out, palette);
        writer.item(item);
        EXPECT_TRUE(writer.finish());
        alone += out.str();
      }
      ferno::StringOutStream together;
      YamlSequenceWriter writer(together, palette);
      for (const auto& item : doc->GetArray()) writer.item(item);
      EXPECT_TRUE(writer.finish());
      EXPECT_EQ(together.str(), alone);
      // The same items as the elements of a wrapped list, and as one document.
      ferno::StringOutStream wrapped;
      YamlMappingWriter mapping(wrapped, palette);
      mapping.key("keys");
      mapping.beginSequence(false);
      for (const auto& item : doc->GetArray()) mapping.item(item);
      EXPECT_TRUE(mapping.finish());
      // Builds the wrapped form from the reference: a key line, then each line of it two columns
      // further in, with empty lines left empty. The reference must end in a line break, as it
      // does for these items; then find() succeeds each time and at moves forward.
      std::string indented = palette ? "<k>keys</>:\n" : "keys:\n";
      for (std::size_t at = 0; at < alone.size();) {
        const std::size_t end = alone.find('\n', at) + 1;
        indented += (alone[at] == '\n' ? "" : "  ") + alone.substr(at, end - at);
        at = end;
      }
      EXPECT_EQ(wrapped.str(), indented);
      ferno::StringOutStream whole;
      // A list at the top level has no indentation of its own, so the whole document equals its
      // items joined.
      EXPECT_TRUE(writeYAML(whole, *doc, palette));
      EXPECT_EQ(whole.str(), alone);
    }
  }
}

TEST(AppendYAML, KeysInNaturalOrder) {
  EXPECT_EQ(yamlOf(R"({"item10": 1, "item2": 2, "item1": 3})"), "item1: 3\nitem2: 2\nitem10: 1\n");
  // More keys than a small object has, in an order that byte order does not give.
  std::string json = "{\"a_b\": 0, \"ab\": 0";
  // Byte order would put "a_b" before "ab", as _ is 0x5F and b is 0x62, and item10 before item2.
  // Natural order reverses both.
  std::string want = "ab: 0\na_b: 0\n";
  for (int i = 20; i >= 1; --i) json += ", \"item" + std::to_string(i) + "\": 0";
  for (int i = 1; i <= 20; ++i) want += "item" + std::to_string(i) + ": 0\n";
  EXPECT_EQ(yamlOf(json + "}"), want);
  // Already in natural order once in byte order.
  json = "{";
  want.clear();
  // The twenty keys ka to kt rank the same in byte order and in natural order, so a further sort
  // must leave them unchanged.
  for (char c = 'a'; c <= 't'; ++c) {
    json += std::string(c == 'a' ? "" : ", ") + "\"k" + c + "\": 1";
    want += "k" + std::string(1, c) + ": 1\n";
  }
  EXPECT_EQ(yamlOf(json + "}"), want);
}

}  // namespace
}  // namespace ferno
