#include "support/quote.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(Quote, EscapesLikeAGoVerb) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\tnl\n", R"("tab\tnl\n")"},
      {std::string("\x01", 1), R"("\x01")"},
      {"\x7f", R"("\x7f")"},
      {"\xff", R"("\xff")"},
      {"h\xc3\xa9llo", "\"h\xc3\xa9llo\""},
      {"\xe2\x80\xa8", R"("\u2028")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.in;
}

TEST(Quote, BracketList) {
  EXPECT_EQ(bracketList({}), "[]");
  EXPECT_EQ(bracketList({"a", "b"}), "[a b]");
}

}  // namespace
}  // namespace ferno
