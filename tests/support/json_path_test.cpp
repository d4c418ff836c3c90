#include "support/json_path.h"

#include <gtest/gtest.h>

#include "support/json_value.h"

namespace ferno {
namespace {

// What a path finds, written as compact text so a wrong element shows in the failure.
std::string found(const rapidjson::Value* v) {
  if (!v) return "<missing>";
  if (v->IsString()) return std::string(stringOf(*v));
  if (v->IsInt64()) return std::to_string(v->GetInt64());
  if (v->IsNull()) return "null";
  return v->IsObject() ? "{...}" : "[...]";
}

TEST(JSONPath, IndexedAndMemberOnlyWalks) {
  auto doc = decodeJSON(R"({"a": {"b": [10, {"c": "deep"}]}, "x[0]": "literal", "x": ["first"],
                           "d": 1, "d": 2, "n": null, "": "empty"})");
  ASSERT_TRUE(doc);
  struct Case {
    std::string path;
    std::string nested;  // getNestedPath: name[n] picks an element
    std::string member;  // getMemberPath: brackets are part of the name
  };
  const Case cases[] = {
      {"a.b[0]", "10", "<missing>"},
      {"a.b[1].c", "deep", "<missing>"},
      {"a.b[2]", "<missing>", "<missing>"},
      {"a.b", "[...]", "[...]"},
      {"x[0]", "first", "literal"},
      {"x[-1]", "[...]", "<missing>"},
      {"d", "2", "2"},  // the last of duplicate names
      {"n", "null", "null"},
      {"d.e", "<missing>", "<missing>"},
      {"", "{...}", "empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(found(getNestedPath(*doc, c.path)), c.nested);
    EXPECT_EQ(found(getMemberPath(*doc, c.path)), c.member);
    if (!c.path.empty()) {
      EXPECT_EQ(found(getNestedSegs(*doc, parsePath(c.path))), c.nested);
    }
  }
}

}  // namespace
}  // namespace ferno
