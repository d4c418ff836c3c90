#include "output/align_tabs.h"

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

// Lines of as many cells each, every one ended by a line break (a table), are laid out from two
// passes over the text; they come out as the column blocks lay out the same lines when the last one
// has no line break of its own (which the blocks take the other way). Text that is not such lines
// takes the blocks' way.
TEST(AlignTabs, EvenLinesComeOutAsTheirColumnBlocks) {
  const std::string even[] = {
      "NAME\tID\tSTATE\nalpha\t1\tok\nb\t12345678\t\n\t\tlast\n",
      "é日本\t😀x\tz\nab\tc\td\n",
      "one\ntwo\nthree\n",
      "\n\n",
      "a\tb\n",
  };
  for (const std::string& text : even) {
    SCOPED_TRACE(text);
    EXPECT_EQ(alignTabs(text), alignTabs(text.substr(0, text.size() - 1)) + "\n");
    EXPECT_EQ(alignTabs(text, 1), alignTabs(text.substr(0, text.size() - 1), 1) + "\n");
  }
  EXPECT_EQ(alignTabs("a\tb\nccc\n"), "a  b\nccc\n");
  EXPECT_EQ(alignTabs("a\tb\nccc\td\te\n"), "a    b\nccc  d  e\n");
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
