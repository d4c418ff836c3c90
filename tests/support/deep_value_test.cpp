// Values nested as deep as decodeJSON allows are walked on a small stack by every writer and search.
#include <cmath>
#include <limits>
#include <string>

#include <rapidjson/document.h>

#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/yaml_writer.h"
#include "tests/testkit/small_stack.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using testkit::nestedArrays;
using testkit::nestedObjects;
using testkit::runOnSmallStack;
using testkit::SquashedOutput;

constexpr std::size_t kDepth = 10000;  // the deepest decodeJSON accepts

// Follows the first child in a loop, because recursion this deep would itself exhaust the small
// stack. Each level must be an array or an object; a scalar inside would fail in MemberCount.
rapidjson::Value& innermost(rapidjson::Value& v) {
  rapidjson::Value* at = &v;
  while (at->IsArray() ? !at->Empty() : at->MemberCount() > 0)
    at = at->IsArray() ? &(*at)[0] : &at->MemberBegin()->value;
  return *at;
}

TEST(DeepValues, WrittenAndSearchedOnASmallStack) {
  const struct {
    const char* name;
    std::string json;
    std::string yamlSquashed;  // the YAML without blanks and line breaks
  } cases[] = {
      {"arrays", nestedArrays(kDepth), std::string(kDepth - 1, '-') + "[]"},
      {"objects", nestedObjects(kDepth), [] {
         std::string s;
         for (std::size_t i = 1; i < kDepth; ++i) s += "a:";
         return s + "{}";
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Decoded outside the small stack, so that only the writers and the search run on it.
    auto doc = decodeJSON(c.json);
    ASSERT_TRUE(doc);
    runOnSmallStack([&] {
      EXPECT_EQ(toJSON(*doc), c.json);
      EXPECT_EQ(toJSON(*doc, JsonStyle::Compact, JsonNumbers::KeepIntegers), c.json);

      // Drops blanks and line breaks, so the indented form can be compared with the compact input.
      SquashedOutput indented;
      JsonWriter w(JsonStyle::Indented, indented);
      w.value(*doc).newline();
      EXPECT_TRUE(w.flush());
      EXPECT_EQ(indented.text(), c.json);

      SquashedOutput yaml;
      EXPECT_TRUE(writeYAML(yaml, *doc));
      EXPECT_EQ(yaml.text(), c.yamlSquashed);

      EXPECT_EQ(firstNonFiniteNumber(*doc), nullptr);
      // JSON text cannot hold NaN, so it is added by hand at the deepest point. This changes the
      // document and has to come after the writers' checks.
      rapidjson::Value& bottom = innermost(*doc);
      const double nan = std::numeric_limits<double>::quiet_NaN();
      if (bottom.IsArray()) bottom.PushBack(rapidjson::Value(nan), doc->GetAllocator());
      else bottom.AddMember("n", rapidjson::Value(nan), doc->GetAllocator());
      const rapidjson::Value* found = firstNonFiniteNumber(*doc);
      // Leaves only the lambda when it fails, which is enough to keep the next line from using a
      // null pointer.
      ASSERT_NE(found, nullptr);
      EXPECT_TRUE(std::isnan(found->GetDouble()));
    });
  }
}

// A top-level list written one item at a time takes the same way.
TEST(DeepValues, SequenceItemsWrittenOnASmallStack) {
  auto doc = decodeJSON(nestedArrays(kDepth));
  ASSERT_TRUE(doc);
  runOnSmallStack([&] {
    SquashedOutput out;
    YamlSequenceWriter sequence(out);
    sequence.item(*doc);
    EXPECT_TRUE(sequence.finish());
    // One dash more than for the whole document above, since the item itself adds a level: depth 3
    // would give ---[].
    EXPECT_EQ(out.text(), std::string(kDepth, '-') + "[]");
  });
}

}  // namespace
}  // namespace ferno
