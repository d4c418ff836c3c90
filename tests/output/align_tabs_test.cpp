#include "output/table.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/testkit/small_stack.h"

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

// A line's cells come from the text (a table cell may hold tabs): a line of many cells and lines of
// ever more cells are laid out on a small stack.
TEST(AlignTabs, ManyColumnsOnASmallStack) {
  constexpr std::size_t kCells = 100000;
  std::string wide, wideWant, stairs, stairsWant;
  for (std::size_t i = 0; i < kCells; ++i) {
    wide += "x\t";
    wideWant += "x  ";
  }
  wide += "end\n";
  wideWant += "end\n";
  // Line n has n cells, so every column starts a block nested in the one before.
  constexpr std::size_t kLines = 300;
  for (std::size_t n = 1; n <= kLines; ++n) {
    for (std::size_t i = 1; i < n; ++i) {
      stairs += "ab\t";
      stairsWant += "ab  ";
    }
    stairs += "z\n";
    stairsWant += "z\n";
  }
  testkit::runOnSmallStack([&] {
    EXPECT_EQ(alignTabs(wide), wideWant);
    EXPECT_EQ(alignTabs(stairs), stairsWant);
  });
}

}  // namespace
}  // namespace ferno::output
