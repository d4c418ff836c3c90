/*
 * Exercises the dotted paths that address values inside a JSON document: parsing them into
 * segments, writing through them and looking values up. Writes create the objects and arrays they
 * need and report a conflict when a scalar or a container of the wrong kind is in the way. Results
 * are compared in encoded form, which sorts members and keeps the last of duplicates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/body_builder.h"
#include "runtime/body_json.h"
#include "support/json_value.h"
#include "runtime/nested_path.h"

namespace ferno::runtime {
namespace {

struct ParseCase {
  std::string path;
  // Key and index of the segments; an index of -1 means that none was given.
  std::vector<pathSegment> want;
};

TEST(ParsePath, Syntax) {
  // Only a single signed or unsigned integer in brackets at the end of a segment becomes an index.
  // Otherwise the brackets stay part of the key, as with two pairs, a space inside, or a number
  // too large to hold. Empty segments are kept, so "" gives one and "." gives two.
  const ParseCase cases[] = {
      {"a", {{"a", -1}}},
      {"spec.replicas", {{"spec", -1}, {"replicas", -1}}},
      {"tags[2]", {{"tags", 2}}},
      {"items[0].name", {{"items", 0}, {"name", -1}}},
      {"a[007]", {{"a", 7}}},
      {"a[+3]", {{"a", 3}}},
      {"a[-1]", {{"a", -1}}},
      {"a[-2]", {{"a", -2}}},
      {"[3]", {{"", 3}}},
      {"a[x]", {{"a[x]", -1}}},
      {"a[1][2]", {{"a[1][2]", -1}}},
      {"a[]", {{"a[]", -1}}},
      {"a[1]x", {{"a[1]x", -1}}},
      {"a[ 1]", {{"a[ 1]", -1}}},
      {"a[99999999999999999999]", {{"a[99999999999999999999]", -1}}},
      {"a]b[1]", {{"a]b", 1}}},
      {"a..b", {{"a", -1}, {"", -1}, {"b", -1}}},
      {"", {{"", -1}}},
      {".", {{"", -1}, {"", -1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parsePath(c.path), c.want) << c.path;
}

struct Write {
  std::string path;
  std::string value;  // inferred like a --set value
};

struct SetCase {
  std::string name;
  std::vector<Write> writes;
  std::string want;  // the encoded document, or the error text
};

TEST(SetNestedPath, WritesAndConflicts) {
  // A null gives way to an object or array, but another scalar does not. The order of writes
  // matters: "a" then "a.b" conflicts, while "a.b" then "a" replaces the object. A negative index
  // counts as none, so a[-1] writes the member a.
  const SetCase cases[] = {
      {"index grows array with nulls", {{"tags[2]", "x"}}, R"({"tags":[null,null,"x"]})"},
      {"two members in one element", {{"items[0].name", "a"}, {"items[0].size", "2"}},
       R"({"items":[{"name":"a","size":2}]})"},
      {"scalar then child", {{"a", "1"}, {"a.b", "2"}}, "conflicting --set: a is not an object"},
      {"child then scalar replaces object", {{"a.b", "2"}, {"a", "1"}}, R"({"a":1})"},
      {"scalar then index", {{"a", "1"}, {"a[0]", "2"}}, "conflicting --set: a is not an array"},
      {"object then index", {{"a.b", "1"}, {"a[0]", "2"}}, "conflicting --set: a is not an array"},
      {"element scalar then child", {{"a[0]", "1"}, {"a[0].b", "2"}}, "conflicting --set: a[0] is not an object"},
      {"null member becomes object", {{"a", "null"}, {"a.b", "1"}}, R"({"a":{"b":1}})"},
      {"null member becomes array", {{"a", "null"}, {"a[1]", "1"}}, R"({"a":[null,1]})"},
      {"empty array grows", {{"a", "[]"}, {"a[0]", "1"}}, R"({"a":[1]})"},
      {"lower index keeps length", {{"a[1]", "x"}, {"a[0]", "y"}}, R"({"a":["y","x"]})"},
      {"negative index addresses member", {{"a[-1]", "5"}}, R"({"a":5})"},
      {"deep objects", {{"a.b.c", "true"}}, R"({"a":{"b":{"c":true}}})"},
      {"empty key", {{"a..b", "1"}}, R"({"a":{"":{"b":1}}})"},
      {"index above limit", {{"a[10001]", "1"}}, "array index 10001 of a is above the limit of 10000"},
  };
  for (const auto& c : cases) {
    rapidjson::Document doc(rapidjson::kObjectType);
    std::string got;
    for (const auto& w : c.writes) {
      // The value takes its memory from the document's own allocator, because RapidJSON moves it
      // into the tree without copying it.
      auto st = setNestedPath(doc, w.path, inferValue(w.value, doc.GetAllocator()), doc.GetAllocator());
      if (!st) {
        got = st.error().text();
        break;
      }
    }
    // An empty text means that no write failed, so the document itself is what gets compared.
    if (got.empty()) {
      auto encoded = encodeBodyJSON(doc);
      ASSERT_TRUE(encoded) << c.name;
      got = *encoded;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(SetNestedPath, IndexAtTheLimitIsAllowed) {
  rapidjson::Document doc(rapidjson::kObjectType);
  ASSERT_TRUE(setNestedPath(doc, "a[10000]", rapidjson::Value(1), doc.GetAllocator()));
  ASSERT_TRUE(doc["a"].IsArray());
  // Index 10000 is the highest allowed and needs 10001 elements, the earlier ones being filled in.
  EXPECT_EQ(doc["a"].Size(), 10001u);
  EXPECT_EQ(doc["a"][10000].GetInt(), 1);
}

TEST(SetNestedPath, NoSegmentsChangeNothing) {
  rapidjson::Document doc(rapidjson::kObjectType);
  // Even an empty path parses to one segment, so the empty list is passed to setNestedSegs
  // directly.
  ASSERT_TRUE(setNestedSegs(doc, {}, rapidjson::Value(1), doc.GetAllocator()));
  EXPECT_EQ(*encodeBodyJSON(doc), "{}");
}

// RapidJSON keeps both members named a. The write goes to the last, and encoding drops the first
// along with its x.
TEST(SetNestedPath, LastOfDuplicateMembersIsTheOneWritten) {
  auto doc = decodeJSON(R"({"a":{"x":1},"a":{"y":2}})");
  ASSERT_TRUE(doc);
  ASSERT_TRUE(setNestedPath(*doc, "a.z", rapidjson::Value(3), doc->GetAllocator()));
  EXPECT_EQ(*encodeBodyJSON(*doc), R"({"a":{"y":2,"z":3}})");
}

struct GetCase {
  std::string path;
  const char* want;  // encoded value, or nullptr when not found
};

TEST(GetNestedPath, Lookups) {
  auto doc = decodeJSON(R"({"a":{"b":[1,{"c":null}]},"x":2,"k":1,"k":"last","":{"e":true}})");
  ASSERT_TRUE(doc);
  // An empty path means the root, while ".e" goes through the member whose name is empty. A null
  // that is found gives a pointer to it, unlike a missing member or an index past the end, which
  // give nullptr.
  const GetCase cases[] = {
      {"", R"({"":{"e":true},"a":{"b":[1,{"c":null}]},"k":"last","x":2})"},
      {"a.b[1].c", "null"},
      {"a.b[0]", "1"},
      {"a.b", R"([1,{"c":null}])"},
      {"a.b[2]", nullptr},
      {"a[0]", nullptr},
      {"x.y", nullptr},
      {"x[0]", nullptr},
      {"missing", nullptr},
      {"a.b[-1]", R"([1,{"c":null}])"},
      {"k", R"("last")"},
      {".e", "true"},
  };
  for (const auto& c : cases) {
    const rapidjson::Value* got = getNestedPath(*doc, c.path);
    if (!c.want) {
      EXPECT_EQ(got, nullptr) << c.path;
      continue;
    }
    ASSERT_NE(got, nullptr) << c.path;
    EXPECT_EQ(*encodeBodyJSON(*got), c.want) << c.path;
  }
}

TEST(GetNestedPath, NonObjectRoot) {
  auto doc = decodeJSON("[1,2]");
  ASSERT_TRUE(doc);
  EXPECT_EQ(getNestedPath(*doc, "a"), nullptr);
  // Compares addresses: the lookup returns the root itself and not a copy.
  EXPECT_EQ(getNestedPath(*doc, ""), &static_cast<const rapidjson::Value&>(*doc));
}

}  // namespace
}  // namespace ferno::runtime
