#include "support/json_layout.h"

#include <string>
#include <vector>

#include "support/json_value.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace std::string_literals;

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The quick pass takes only what the decoder's own pass takes, and finds the same parts: each text
// is opened both ways; `quick` says whether the quick pass takes it (a text it declines, valid or
// not, is left to the decoder's pass, so that the error or the replaced bytes are the decoder's).
TEST(QuickJsonLayout, TakesOnlyWhatTheDecoderTakesWithTheSameParts) {
  std::string list = "{\"keys\":[";
  for (int i = 0; i < 3000; ++i) list += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + "}";
  list += ",\"" + std::string(20000, 'x') + "\",[]],\"b\":[1,2],\"c\":[],\"d\":{\"e\":[3]}}";
  struct Case {
    std::string text;
    bool quick;
  };
  const Case cases[] = {
      {"[1,2,3]", true},
      {R"({"keys":[{"a":1},{"b":[2]}],"pages":1})", true},
      {" \n{\"a\" : [ 1 , 2 ] ,\r\"b\":{} }\t", true},
      {R"({"k\u0041":[],"k\"":[[]],"a":1,"a":[2]})", true},
      {R"("just")", true},
      {"12", true},
      {"[]", true},
      {"{}", true},
      {"[true,false,null,\"\",-0,-0.0,0.5e-3]", true},
      {"[1e99,1E+99,-0.5e-99,0e00000099]", true},
      {"[\"\\ud83d\\ude00 \\u00e9 \\\" \\\\ \\/ \\b\\f\\n\\r\\t\"]", true},
      {"[\"é中😀 \xef\xbf\xbd\"]", true},
      {"[" + nested(9998) + "]", true},
      {list, true},
      // Valid, but with numbers whose range the decoder decides.
      {"[1e100]", false},
      {"[1e-400]", false},
      {"[0e400]", false},
      {"[1" + std::string(200, '0') + "]", false},
      // Valid, with something the decoder replaces.
      {"[\"\\ud800\"]", false},
      {"[\"\\udc00\\ud800\"]", false},
      {"[\"\\ud800\\u0041\"]", false},
      {"{\"\\ud800\":1}", false},
      {"[\"\xff\"]", false},
      {"[\"\xc3\x28\"]", false},
      {"[\"\xed\xa0\x80\"]", false},
      // Not one document.
      {"", false},
      {"  ", false},
      {"\xef\xbb\xbf[]", false},
      {"[1,]", false},
      {"[1 2]", false},
      {"{\"a\" 1}", false},
      {"{\"a\":1,}", false},
      {"{,}", false},
      {"{1:2}", false},
      {"[tru]", false},
      {"nul", false},
      {"[nullx]", false},
      {"[01]", false},
      {"[-]", false},
      {"[1.]", false},
      {"[1e]", false},
      {"[.5]", false},
      {"[+1]", false},
      {"[\"a\x01\"]", false},
      {"[\"a\\x\"]", false},
      {"[\"\\u12G4\"]", false},
      {"[\"open", false},
      {"[1] x", false},
      {"[1]\0[2]"s, false},
      {"[\"a\0\"]"s, false},
      {"{\"a\":[1}", false},
      {"[" + nested(10000) + "]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 120)));
    JsonLayout layout;
    EXPECT_EQ(quickJsonLayout(c.text, 10000, 16 << 10, layout), c.quick);
    auto quick = JsonParts::open(c.text);
    auto exact = JsonParts::openExact(c.text);
    ASSERT_EQ(static_cast<bool>(quick), static_cast<bool>(exact));
    if (!exact) {
      EXPECT_EQ(quick.error().text(), exact.error().text());
      continue;
    }
    EXPECT_EQ(quick->kind(), exact->kind());
    ASSERT_EQ(quick->elements().size(), exact->elements().size());
    for (std::size_t i = 0; i < exact->elements().size(); ++i) {
      EXPECT_EQ(quick->elements()[i].begin, exact->elements()[i].begin) << i;
      EXPECT_EQ(quick->elements()[i].end, exact->elements()[i].end) << i;
    }
    ASSERT_EQ(quick->members().size(), exact->members().size());
    for (std::size_t i = 0; i < exact->members().size(); ++i) {
      const JsonParts::Member& q = quick->members()[i];
      const JsonParts::Member& e = exact->members()[i];
      EXPECT_EQ(q.key, e.key);
      EXPECT_EQ(q.value.begin, e.value.begin);
      EXPECT_EQ(q.value.end, e.value.end);
      EXPECT_EQ(q.isArray, e.isArray);
      EXPECT_EQ(q.first, e.first);
      EXPECT_EQ(q.last, e.last);
    }
  }
}

}  // namespace
}  // namespace ferno
