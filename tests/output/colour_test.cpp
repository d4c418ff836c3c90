// Colour comes from the writers: every format marks keys, strings, numbers and literals (and a
// table its header line), and with the marks taken out the text is exactly the plain rendering.
#include <gtest/gtest.h>

#include <string>

#include "output/formatter.h"
#include "support/out_stream.h"
#include "support/palette.h"

namespace ferno::output {
namespace {

// Visible marks in place of escape sequences, so that a failure shows where a colour went.
constexpr Palette kMarks{
    .Key = "<k>", .String = "<s>", .Number = "<n>", .Literal = "<l>", .Header = "<h>", .Error = "<e>", .Success = "<ok>",
    .Reset = "</>",
};

std::string render(std::string_view body, std::string_view format, const Palette* colour, RenderHints hints = {}) {
  StringOutStream out;
  hints.Colour = colour;
  EXPECT_TRUE(FormatOutput(body, format, out, hints));
  return out.take();
}

std::string withoutMarks(std::string text) {
  for (std::string_view mark : {"<k>", "<s>", "<n>", "<l>", "<h>", "</>"}) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
  }
  return text;
}

TEST(Colour, EachFormatMarksTokensByKind) {
  const std::string body = R"({"name":"a","n":1.5,"ok":true,"gone":null,"tags":["x"],"text":"two\nlines"})";
  struct Case {
    std::string format, expected;
  } cases[] = {
      {"json",
       "{\n  <k>\"gone\"</>: <l>null</>,\n  <k>\"n\"</>: <n>1.5</>,\n  <k>\"name\"</>: <s>\"a\"</>,\n"
       "  <k>\"ok\"</>: <l>true</>,\n  <k>\"tags\"</>: [\n    <s>\"x\"</>\n  ],\n  <k>\"text\"</>: <s>\"two\\nlines\"</>\n}\n"},
      {"yaml",
       "<k>gone</>: <l>null</>\n<k>\"n\"</>: <n>1.5</>\n<k>name</>: <s>a</>\n<k>ok</>: <l>true</>\n<k>tags</>:\n  - <s>x</>\n"
       "<k>text</>: |-\n  <s>two</>\n  <s>lines</>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(render(body, c.format, &kMarks), c.expected);
  }
  // Cells stay plain; only the header line is marked.
  EXPECT_EQ(render(R"([{"name":"a","n":1.5}])", "table", &kMarks), "<h>NAME  N</>\na     1.5\n");
}

// The plain path is the same text whatever the document: colour only adds marks.
TEST(Colour, TextWithoutTheMarksIsThePlainRendering) {
  const std::string bodies[] = {
      R"([{"id":"k1","name":"one","rate":100,"meta":{"a":false}},{"id":"k2","name":"two","extra":[1,{}]}])",
      R"({"items":[{"id":"x","v":1e300}],"total":1})",
      R"({"empty":{},"list":[],"deep":{"a":{"b":[null,"s",-0.5]}}})",
      R"("just a string")",
      R"(42)",
      R"([])",
      "not json at all",
  };
  for (const auto& body : bodies) {
    for (const std::string format : {"table", "json", "yaml", "raw"}) {
      SCOPED_TRACE(format + " " + body);
      const std::string plain = render(body, format, nullptr);
      const std::string coloured = render(body, format, &kMarks);
      EXPECT_EQ(withoutMarks(coloured), plain);
      if (format == "raw" || body == "not json at all") {
        EXPECT_EQ(coloured, plain);
      }
    }
  }
}

TEST(Colour, HeaderMarksDoNotCountInTheColumnWidths) {
  RenderHints hints;
  hints.DefaultColumns = {"id", "description"};
  const std::string body = R"([{"id":"a-long-identifier","description":"d"}])";
  EXPECT_EQ(render(body, "table", &kMarks, hints), "<h>ID                 DESCRIPTION</>\na-long-identifier  d\n");
}

}  // namespace
}  // namespace ferno::output
