// Request bodies as deep as their input makes them are built on a small stack: a --set path of
// tens of thousands of levels, and a --file nested as deep as decoding allows.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/body_builder.h"
#include "tests/testkit/small_stack.h"

namespace ferno::runtime {
namespace {

// `depth` objects under the member "a", the innermost holding `innermost`: {"a":{"a":1}} for 2, "1".
std::string nestedUnderA(std::size_t depth, const std::string& innermost) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  return text + innermost + std::string(depth, '}');
}

std::string dottedA(std::size_t levels) {
  std::string path = "a";
  for (std::size_t i = 1; i < levels; ++i) path += ".a";
  return path;
}

TEST(DeepBodies, BuiltOnASmallStack) {
  constexpr std::size_t kLevels = 40000;
  const std::string deepFile = testkit::nestedObjects(10000);
  const struct {
    const char* name;
    std::function<Result<std::string>()> build;
    std::string want;
  } cases[] = {
      {"--set path", [&] { return buildBodyFromSet({dottedA(kLevels) + "=1"}, {}); }, nestedUnderA(kLevels, "1")},
      {"--set-str path", [&] { return buildBodyFromSet({}, {dottedA(kLevels) + "=x"}); },
       nestedUnderA(kLevels, "\"x\"")},
      {"--set index path", [&] { return buildBodyFromSet({dottedA(kLevels) + "[1]=true"}, {}); },
       nestedUnderA(kLevels - 1, "{\"a\":[null,true]}")},
      {"--file under a merge path",
       [&] { return buildEnvelopeBody(R"({"spec":{}})", "spec", {}, {}, {}, deepFile, true); },
       "{\"spec\":" + deepFile + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::runOnSmallStack([&] {
      auto body = c.build();
      ASSERT_TRUE(body) << body.error().text();
      EXPECT_EQ(*body, c.want);
    });
  }
}

}  // namespace
}  // namespace ferno::runtime
