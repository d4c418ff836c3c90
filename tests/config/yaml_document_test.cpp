// The YAML reader and the strict field readers over it. yaml-cpp, a second reader, is the reference
// for how scalars convert to bool and int64.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <optional>
#include <string>

#include "config/yaml_decode.h"
#include "config/yaml_document.h"

namespace ferno::config {
namespace {

using namespace yamldecode;

template <class T, class Read>
std::optional<T> ours(const std::string& text, Read read) {
  auto doc = YamlDocument::parse(text);
  if (!doc) return std::nullopt;
  try {
    return read(doc->root()["v"]);
  } catch (const YamlTypeError&) {
    return std::nullopt;
  }
}

template <class T>
std::optional<T> reference(const std::string& text) {
  T value{};
  if (!YAML::convert<T>::decode(YAML::Load(text)["v"], value)) return std::nullopt;
  return value;
}

TEST(YamlScalars, ConvertToBoolAndInt64AsTheReferenceReaderDoes) {
  const char* scalars[] = {"true", "True", "TRUE", "tRUE", "TRue", "yes", "Yes", "YES", "no", "y", "Y", "n", "on",
                           "Off", "OFF", "1", "0", "'true'", "\"no\"", "42", "-42", "+7", "0x1F", "0X1f", "-0x10",
                           "017", "08", "0x", "'5 '", "' 5'", "9223372036854775807", "9223372036854775808",
                           "-9223372036854775808", "-9223372036854775809", "1.5", "1e3", "+-5", "0", "-0", "abc"};
  for (const char* scalar : scalars) {
    SCOPED_TRACE(scalar);
    const std::string text = std::string("v: ") + scalar + "\n";
    EXPECT_EQ(ours<bool>(text, readBool), reference<bool>(text));
    EXPECT_EQ(ours<std::int64_t>(text, readInt64), reference<std::int64_t>(text));
  }
}

TEST(YamlDocument, NullsAliasesAndTheFirstDocument) {
  auto doc = YamlDocument::parse(
      "a: ~\nb: null\nc:\nd: 'null'\ne: &shared {user: u}\nf: *shared\ng: [x, ~]\n---\nh: later\n");
  ASSERT_TRUE(doc) << doc.error().text();
  const YamlNode& root = doc->root();
  for (const char* key : {"a", "b", "c"}) EXPECT_TRUE(root[key].isNull()) << key;
  EXPECT_TRUE(root["d"].isScalar());
  EXPECT_EQ(root["d"].scalar, "null");
  EXPECT_EQ(&root["e"], &root["f"]);
  EXPECT_EQ(root["f"]["user"].scalar, "u");
  ASSERT_EQ(root["g"].items.size(), 2u);
  EXPECT_TRUE(root["g"].items[1]->isNull());
  EXPECT_FALSE(root["h"].isDefined());
  EXPECT_FALSE(root["missing"]["deeper"].isDefined());
  EXPECT_EQ(root["g"].line, 6);

  // An anchor names its collection from the start, as it does for yaml-cpp: an alias inside it is
  // the collection itself, and a later anchor of the same name wins from where it stands.
  auto loop = YamlDocument::parse("a: &x [1, *x]\nb: &y {user: &y inner, again: *y}\nc: *y\n");
  ASSERT_TRUE(loop) << loop.error().text();
  EXPECT_EQ(loop->root()["a"].items[1], &loop->root()["a"]);
  EXPECT_EQ(loop->root()["b"]["again"].scalar, "inner");
  EXPECT_EQ(loop->root()["c"].scalar, "inner");

  auto empty = YamlDocument::parse("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->root().isNull());
}

TEST(YamlDocument, ErrorsNameThePlaceAndNeverTheText) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"a: *nowhere\n", "yaml: line 1, column 4: unknown anchor"},
      // The reader would take these for line breaks and fold them away inside quotes.
      {"a: 1\nb: \"s3cret\u2028\"\nc: \"\u0085\"\n", "yaml: line 2: U+0085, U+2028 and U+2029 must be written as escapes"},
      {"a: [s3cret\n", "yaml: line 2, column 1: did not find expected ',' or ']'"},
      {"a: 1\n\xc3\x28s3cret\n", "yaml: line 2: invalid trailing UTF-8 octet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto doc = YamlDocument::parse(c.text);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().text(), c.want);
  }
}

}  // namespace
}  // namespace ferno::config
