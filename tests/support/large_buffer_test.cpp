/*
 * Checks the rounding of large allocation sizes and the reserve helper for strings and vectors,
 * which must keep the contents and never shrink the room.
 */
#include "support/large_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferno {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(LargeBuffer, AllocationsOfAMegabyteOrMoreFillWhole2MBPages) {
  struct Case {
    std::size_t bytes, want;
  };
  // From 1 MiB on, a size plus 64 bytes is rounded up to a multiple of 2 MiB, and the 64 are taken
  // off again. So 2 MiB - 64 fits exactly, while one byte more needs 4 MiB - 64.
  const Case cases[] = {
      {0, 0},
      {100, 100},
      {kMiB - 1, kMiB - 1},
      // The allocator's few bytes of bookkeeping fit in what is left of the last page.
      {kMiB, 2 * kMiB - 64},
      {2 * kMiB - 64, 2 * kMiB - 64},
      {2 * kMiB - 63, 4 * kMiB - 64},
      {2 * kMiB, 4 * kMiB - 64},
      {35 * kMiB, 36 * kMiB - 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(largeAllocationBytes(c.bytes), c.want);
  }
}

TEST(LargeBuffer, ReservingKeepsTheContentsAndMakesRoom) {
  for (std::size_t bytes : {std::size_t{10}, 3 * kMiB}) {
    SCOPED_TRACE(bytes);
    std::string text = "kept";
    reserveLargeBuffer(text, bytes);
    EXPECT_EQ(text, "kept");
    EXPECT_GE(text.capacity(), bytes);
    const std::size_t capacity = text.capacity();
    reserveLargeBuffer(text, 5);  // room enough already: left alone
    EXPECT_EQ(text.capacity(), capacity);

    std::vector<std::pair<std::size_t, std::size_t>> spans{{1, 2}};
    // A pair of 64-bit sizes takes 16 bytes, so 3 MiB asks for 196609 pairs.
    reserveLargeBuffer(spans, bytes / 16 + 1);
    EXPECT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], std::make_pair(std::size_t{1}, std::size_t{2}));
    EXPECT_GE(spans.capacity(), bytes / 16 + 1);
  }
}

}  // namespace
}  // namespace ferno
