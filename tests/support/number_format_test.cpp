/*
 * Checks two ways of printing a double with the fewest digits that still identify it, one for JSON
 * and one in the style of %g, and the test for whole numbers that fit in an int64.
 */
#include "support/number_format.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace ferno {
namespace {

struct NumberCase {
  double value;
  const char* want;
};

TEST(FormatJSONNumber, ShortestDigitsWithPlainRangeAndExponentForm) {
  // Plain notation runs from 1e-6 up to just below 1e21; outside it an exponent is used, without
  // padding zeros. NaN and infinity become null because JSON has no numbers for them.
  const NumberCase cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {-42, "-42"},
      {1e23, "1e+23"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {123456789.125, "123456789.125"},
      {9007199254740993.0, "9007199254740992"},
      {1e-6, "0.000001"},
      {1.5e-6, "0.0000015"},
      {1e-7, "1e-7"},
      {-1.5e-10, "-1.5e-10"},
      {1e100, "1e+100"},
      {1e-100, "1e-100"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatJSONNumber(c.value), c.want) << c.want;
}

TEST(FormatShortestG, ExponentBelowMinusFourOrFromSixOn) {
  // Unlike printf's %g, digits are not cut to six: 1234567 gives 1.234567e+06. Exponents have at
  // least two digits, so 0.00001 is 1e-05.
  const NumberCase cases[] = {
      {0, "0"},
      {42, "42"},
      {-3, "-3"},
      {0.25, "0.25"},
      {100000, "100000"},
      {123456, "123456"},
      {1e6, "1e+06"},
      {1.5e6, "1.5e+06"},
      {1234567, "1.234567e+06"},
      {1234567.5, "1.2345675e+06"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1e21, "1e+21"},
      {1e-300, "1e-300"},
      {-2.5e-8, "-2.5e-08"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatShortestG(c.value), c.want) << c.want;
}

TEST(IsInt64Value, WholeNumbersWithinRange) {
  EXPECT_TRUE(isInt64Value(3.0));
  EXPECT_TRUE(isInt64Value(-0.0));
  EXPECT_TRUE(isInt64Value(-9223372036854775808.0));
  // This is 2^63, one past INT64_MAX. INT64_MAX itself has no exact double and rounds up to this
  // value, so a plain <= comparison against it would wrongly accept 2^63. The lower bound, -2^63,
  // is exact.
  EXPECT_FALSE(isInt64Value(9223372036854775808.0));
  EXPECT_FALSE(isInt64Value(0.5));
  EXPECT_FALSE(isInt64Value(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(isInt64Value(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace ferno
