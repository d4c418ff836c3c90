#include "output/formatter.h"
#include "output/table.h"

#include <sstream>

#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/out_stream.h"
#include "support/yaml_writer.h"
#include "tests/testkit/broken_streams.h"
#include "tests/testkit/small_stack.h"

#include <gtest/gtest.h>

namespace ferno::output {
namespace {

// On failure the text already written to the stream is dropped and only the error comes back.
Result<std::string> render(std::string_view body, std::string_view format, const RenderHints& hints = {}) {
  ferno::StringOutStream out;
  auto st = FormatOutput(body, format, out, hints);
  if (!st) return fail(st.error());
  return out.str();
}

// Checks that `body` renders as JSON and as YAML as its whole decoded document does; returns that JSON.
std::string expectWholeDocumentRendering(std::string_view body) {
  auto doc = decodeJSON(body);
  if (!doc) {
    ADD_FAILURE() << "not JSON";
    return {};
  }
  JsonWriter w(JsonStyle::Indented);
  w.value(*doc).newline();
  EXPECT_EQ(render(body, "json").value_or("failed"), w.str());
  std::string yaml;
  appendYAML(yaml, *doc);
  EXPECT_EQ(render(body, "yaml").value_or("failed"), yaml);
  return w.str();
}

// List answers are rendered one element at a time; the text must be what rendering the whole
// decoded document gives.
TEST(FormatOutput, ListAnswersRenderAsTheWholeDocument) {
  for (const char* body : {"[]", "[1]", "[[]]", "[{}]", R"([{"b":"x\ny","a":[1,{"c":null}]},"s",[],{},2.5,[[1],[2]]])",
                           R"( [ {"name":"n1","id":1}, {"name":"n2","tags":["a","b"],"z":{"y":true}} ] )"}) {
    SCOPED_TRACE(body);
    expectWholeDocumentRendering(body);
  }
  // A list answer that turns out broken after its first elements is written unchanged.
  const char* broken = R"([{"a":1},{"a":2},{"a":)";
  for (const char* format : {"json", "yaml", "table"}) EXPECT_EQ(render(broken, format).value_or("failed"), broken);
}

RenderHints listPath(std::string_view path) {
  RenderHints hints;
  hints.ListPath = std::string(path);
  return hints;
}

// A wrapped list answer is written member by member, the elements of its arrays one at a time:
// members sorted (the last of repeated keys winning), invalid UTF-8 replaced, every format from the
// one check of the body.
TEST(FormatOutput, WrappedListAnswersRenderExactly) {
  const std::string body = "{\"pages\":2,\"keys\":[{\"b\":1,\"a\":\"x\\u00e9<\",\"b\":3},[],{\"z\":{\"y\":1,\"y\":[2,{}]}}],"
                           "\"a\":{\"keys\":[1]},\"keys\":[{\"id\":\"k1\",\"name\":\"n\xff\"},{\"name\":\"m\",\"id\":2.50}]}";
  EXPECT_EQ(render(body, "json").value_or("failed"),
            "{\n  \"a\": {\n    \"keys\": [\n      1\n    ]\n  },\n  \"keys\": [\n    {\n      \"id\": \"k1\",\n"
            "      \"name\": \"n\xEF\xBF\xBD\"\n    },\n    {\n      \"id\": 2.5,\n      \"name\": \"m\"\n    }\n  ],\n"
            "  \"pages\": 2\n}\n");
  EXPECT_EQ(render(body, "yaml").value_or("failed"),
            "a:\n  keys:\n    - 1\nkeys:\n  - id: k1\n    name: n\xEF\xBF\xBD\n  - id: 2.5\n    name: m\npages: 2\n");
  EXPECT_EQ(render(body, "table", listPath("keys")).value_or("failed"), "NAME  ID\nn\xEF\xBF\xBD    k1\nm     2.5\n");
}

// Every shape of answer renders as the whole decoded document does, in every format and with or
// without a list path: wrapped lists, lists beside other arrays, nested lists, repeated keys, empty
// and deep members, escapes in keys, invalid UTF-8 and lone surrogates.
TEST(FormatOutput, EveryShapeRendersAsTheWholeDocument) {
  const std::string deep = std::string(200, '[') + "1" + std::string(200, ']');
  const std::string bodies[] = {
      R"({"keys":[{"name":"a","id":1},{"name":"b","tags":["x"]}],"pages":1})",
      R"({"items":[{"id":2,"meta":{"name":"m"}},{"id":3}],"count":2,"items":[{"kind":"k"}]})",
      R"({"a":[],"b":[[1,2],[]],"c":{},"d":[{}],"e":"s","f":null,"g":[1.0,1e23,0.5,-0.0,1e-7]})",
      R"({"data":{"keys":[{"name":"nested"}]},"keys":{"not":"a list"}})",
      R"({"a\"b":[{"<&>":"\u2028"}],"\u00e9":1,"item2":2,"item10":[3],"Item1":{"x":[]}})",
      "{\"keys\":[{\"name\":\"bad \xff\xfe\",\"id\":\"\\ud800\"}],\"k\xc3\":\"\xe2\x28\"}",
      R"({"chains":[)" + deep + "," + deep + R"(],"one":)" + deep + "}",
      R"({"keys":[1,"two",null,[3],{"name":"obj"}]})",
      R"({"long":"line one\nline two\n","keys":[{"name":"x\ty"}]})",
      "{}",
      R"({"only":[]})",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    const std::string json = expectWholeDocumentRendering(body);
    auto doc = decodeJSON(body);
    ASSERT_TRUE(doc);
    for (const char* listPath : {"", "keys", "data.keys", "items", "chains", "missing"}) {
      SCOPED_TRACE(listPath);
      const RenderHints hints = output::listPath(listPath);
      const Rows rows = extractRows(*doc, listPath);
      const auto columns = rows.empty() ? std::vector<std::string>() : chooseColumns(rows, hints);
      ferno::StringOutStream expected;
      if (columns.empty()) expected.write(json);
      else ASSERT_TRUE(writeTable(columns, rows, expected));
      EXPECT_EQ(render(body, "table", hints).value_or("failed"), expected.str());
    }
  }
}

// What is not exactly one document, or nests past the limit, is written unchanged in every format.
TEST(FormatOutput, WrappedBodiesThatAreNotOneDocumentPassThrough) {
  const std::string tooDeep = "{\"keys\":" + std::string(10000, '[') + std::string(10000, ']') + "}";
  for (const std::string& body : {std::string(R"({"keys":[1,2]} {"keys":[3]})"), std::string(R"({"keys":[1,2],})"),
                                  std::string(R"({"keys":[{"a":1},{"a":]})"), std::string(R"({"keys":[1e400]})"), tooDeep}) {
    SCOPED_TRACE(body.substr(0, 40));
    for (const char* format : {"json", "yaml", "table"}) EXPECT_EQ(render(body, format, listPath("keys")).value_or("failed"), body);
  }
}

// Names are matched with case and blanks significant. The body must not be empty here, since an
// empty one succeeds under any name tried below.
TEST(FormatOutput, FormatNamesAreExact) {
  for (const char* bad : {"JSON", "Table", " json", "json ", "xml"}) {
    auto r = render("{}", bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().text(), std::string("unknown output format: ") + bad + " (supported: table|json|yaml|raw)");
  }
  EXPECT_EQ(*render(R"({"a":1})", "yml"), *render(R"({"a":1})", "yaml"));
  // The literal is needed besides the comparison above, which would also hold if both names gave
  // the same wrong text.
  EXPECT_EQ(*render(R"({"a":1})", "yml"), "a: 1\n");
  EXPECT_EQ(*render(R"({"a":1})", ""), "A\n1\n");
  EXPECT_EQ(*render(R"({"a":1})", ""), *render(R"({"a":1})", "table"));
}

// Even the name "unknown" succeeds, so an empty body is accepted without the format name being
// judged.
TEST(FormatOutput, EmptyBodyPrintsNothingInEveryFormat) {
  for (const char* format : {"", "table", "json", "yaml", "yml", "raw", "unknown"}) {
    auto r = render("", format);
    ASSERT_TRUE(r) << format;
    EXPECT_EQ(*r, "") << format;
  }
}

TEST(FormatOutput, NonJSONBodiesPassThroughUnchanged) {
  for (const char* format : {"", "table", "json", "yaml", "raw"}) {
    using namespace std::string_literals;
    // A NUL byte after a document is more data: the body is not one document.
    for (const std::string& body : {"pong"s, " "s, "{}\n{}\n"s, "\x89PNG\r\n\x1a\n"s, "{\"a\":"s, "[1]\0[2]"s,
                                    "{\"a\":1}\0"s, "[{\"a\":1},{\"a\":2}]\n\0"s}) {
      auto r = render(body, format);
      ASSERT_TRUE(r);
      EXPECT_EQ(*r, body) << format << " " << testing::PrintToString(body);
    }
  }
}

TEST(FormatOutput, RawWritesJSONUnchanged) { EXPECT_EQ(*render("{\"b\": 1,\"a\":2}", "raw"), "{\"b\": 1,\"a\":2}"); }

// The empty name and "yml" can be looked up but are not listed. The order matters because the
// unknown-format message names the formats in the same order.
TEST(FormatterNames, PreferredOrderWithoutAliases) {
  EXPECT_EQ(FormatterNames(), (std::vector<std::string>{"table", "json", "yaml", "raw"}));
  for (const char* name : {"", "table", "json", "yaml", "yml", "raw"}) EXPECT_NE(lookupFormatter(name), nullptr);
  EXPECT_EQ(lookupFormatter("JSON"), nullptr);
}

TEST(RenderJSON, SortedMembersIndentedWithFinalNewline) {
  EXPECT_EQ(*render(R"({"b": 1, "a": {"d": [], "c": {}}})", "json"),
            "{\n  \"a\": {\n    \"c\": {},\n    \"d\": []\n  },\n  \"b\": 1\n}\n");
  EXPECT_EQ(*render("[1.0, 1e23, 0.5]", "json"), "[\n  1,\n  1e+23,\n  0.5\n]\n");
  EXPECT_EQ(*render(R"({"q": "fish & chips <b>"})", "json"), "{\n  \"q\": \"fish \\u0026 chips \\u003cb\\u003e\"\n}\n");
  // Numbers pass through a double: 2^53 + 1 has no exact double and comes out as 2^53.
  EXPECT_EQ(*render("9007199254740993", "json"), "9007199254740992\n");
  EXPECT_EQ(*render(R"("a\u2028b")", "json"), "\"a\\u2028b\"\n");
  // The byte 0xFF is not valid UTF-8 and is replaced by U+FFFD, written as its three bytes EF BF
  // BD.
  EXPECT_EQ(*render("\"x\xff\"", "json"), "\"x\xEF\xBF\xBD\"\n");
  // JSON exponents are not padded, so 1e-7 stays as it is, while a table cell shows 0.00001 as
  // 1e-05.
  EXPECT_EQ(*render("[1e-7, 1e21, 123456789012345678901234567890]", "json"),
            "[\n  1e-7,\n  1e+21,\n  1.2345678901234568e+29\n]\n");
}

TEST(RenderYAML, NumbersAndOrder) {
  EXPECT_EQ(*render(R"({"total": 1500000, "count": 42})", "yaml"), "count: 42\ntotal: 1.5e+06\n");
}

TEST(FormatOutput, DeepDocumentsRender) {
  // 10000 levels is the deepest nesting that decodes. One level more is treated like a non-JSON
  // body and comes back unchanged.
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  for (const char* format : {"json", "yaml", "table"}) {
    auto r = render(deep, format);
    ASSERT_TRUE(r) << format;
    EXPECT_FALSE(r->empty()) << format;
  }
  const std::string tooDeep = std::string(10001, '[') + std::string(10001, ']');
  EXPECT_EQ(*render(tooDeep, "json"), tooDeep);
}

// Answers nested as deep as decoding allows render in every format on a small stack, a nested cell
// of a table included.
TEST(FormatOutput, DeepDocumentsRenderOnASmallStack) {
  using testkit::nestedArrays;
  using testkit::nestedObjects;
  // Ten thousand nested objects squash to 9999 "a:" keys and an innermost "{}". The case that
  // wraps 9999 objects in a list has one key fewer, hence the substr(2) that cuts off one "a:".
  std::string objectsYAML;
  for (int i = 1; i < 10000; ++i) objectsYAML += "a:";
  objectsYAML += "{}";
  // The list and its object add two levels to the 9998, which reaches the limit of 10000. The
  // first element's scalar x is what makes x a column, as arrays alone yield none.
  const std::string deepCell = R"([{"x":1},{"x":)" + nestedArrays(9998) + "}]";
  const struct {
    const char* format;
    std::string body;
    std::string wantSquashed;  // the output without blanks and line breaks
  } cases[] = {
      {"json", nestedArrays(10000), nestedArrays(10000)},
      {"json", nestedObjects(10000), nestedObjects(10000)},
      {"yaml", nestedArrays(10000), std::string(9999, '-') + "[]"},
      {"yaml", nestedObjects(10000), objectsYAML},
      {"yaml", "[" + nestedObjects(9999) + "]", "-" + objectsYAML.substr(2)},
      {"table", deepCell, "X1" + nestedArrays(9998)},
      {"raw", nestedObjects(10000), nestedObjects(10000)},
  };
  for (const auto& c : cases) {
    // Only the first 12 characters go into the trace, because the bodies are thousands of
    // characters long.
    SCOPED_TRACE(std::string(c.format) + " " + c.body.substr(0, 12));
    testkit::runOnSmallStack([&] {
      testkit::SquashedOutput out;
      // A failed ASSERT leaves only the lambda, so the remaining cases still run.
      ASSERT_TRUE(FormatOutput(c.body, c.format, out, {}));
      EXPECT_EQ(out.text(), c.wantSquashed);
    });
  }
}

TEST(FormatOutput, WriteFailuresAreReported) {
  for (const char* format : {"table", "json", "yaml", "raw"}) {
    testkit::BrokenOutput out;
    auto st = FormatOutput(R"([{"a": 1}])", format, out, {});
    ASSERT_FALSE(st) << format;
    EXPECT_TRUE(st.error().text().starts_with("write output: ")) << st.error().text();
  }
}

}  // namespace
}  // namespace ferno::output
