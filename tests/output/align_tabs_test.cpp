#include "output/table.h"

#include <gtest/gtest.h>

namespace ferno::output {
namespace {

TEST(AlignTabs, ColumnBlocksFollowConsecutiveLines) {
  const struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"a\tbb\tc\naaa\tb\tc\n", "a    bb  c\naaa  b   c\n"},
      {"a\tb\nsingle\nlonger\tb\n", "a  b\nsingle\nlonger  b\n"},
      {"x\ty\tz\nx\ty\nlong\tshort\tend\n", "x     y  z\nx     y\nlong  short  end\n"},
      {"\t\tlast\n", "    last\n"},
      {"a\tb", "a  b"},
      {"", ""},
      {"no tabs\n", "no tabs\n"},
      {"a\vb\n", "a  b\n"},
      {"a\tb\fccc\td\n", "a  b\nccc  d\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(alignTabs(c.in), c.want) << c.in;
}

TEST(AlignTabs, PaddingIsConfigurable) { EXPECT_EQ(alignTabs("a\tb\nccc\td\n", 1), "a   b\nccc d\n"); }

}  // namespace
}  // namespace ferno::output
