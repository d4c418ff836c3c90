/*
 * Checks naturalLess on ascending lists, where each neighbouring pair must hold in one direction
 * only: digit runs compare by value, and on a tie b1 precedes b01.
 */
#include "support/natural_order.h"

#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(NaturalLess, DigitRunsByValueAndLettersBeforeOtherCharacters) {
  // Each list is in natural order.
  const std::vector<std::vector<std::string>> orders = {
      {"item1", "item2", "item10", "item20"},
      {"a/3", "a/10", "a/0012", "a/100"},
      {"b1", "b01", "b3"},
      {"c2.10", "c10.2"},
      {"d1", "d7", "d7abc", "d12", "d12a"},
      {"ab", "a_b"},
      {"a1_", "a1b"},
      {"", ".a", ".1", "1", "2"},
      {"A", "B", "a", "b"},
  };
  for (const auto& order : orders) {
    // Adding to i, rather than subtracting from size(), avoids unsigned wrap-around for an empty
    // list.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      EXPECT_TRUE(naturalLess(order[i], order[i + 1])) << order[i] << " < " << order[i + 1];
      EXPECT_FALSE(naturalLess(order[i + 1], order[i])) << order[i + 1] << " !< " << order[i];
    }
  }
  EXPECT_FALSE(naturalLess("same", "same"));
}

}  // namespace
}  // namespace ferno
