/*
 * Checks strict parsing of integers, floating-point numbers and booleans from whole strings.
 * Failures carry a ParseFailure payload that separates malformed text (Syntax) from a well-formed
 * value that does not fit (Range). The tables compare that payload through failureOf, and the last
 * test pins the message text.
 */
#include "support/number_parse.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// The failure a parse error carries, or nullopt when there is none.
template <class T>
std::optional<ParseFailure> failureOf(const Result<T>& r) {
  if (r) return std::nullopt;
  // An error without this payload also ends in nullopt, so a table row that expects Range or
  // Syntax fails for it. The template keyword is needed because the type of r depends on T.
  const ParseFailure* why = r.error().template payload<ParseFailure>();
  return why ? std::optional(*why) : std::nullopt;
}

TEST(ParseInt64, AcceptsSignedDecimalOnly) {
  struct Case {
    std::string text;
    // A row sets either this or failure, and the loop picks its check by whether this one is
    // present.
    std::optional<std::int64_t> want;
    std::optional<ParseFailure> failure;
  };
  // Leading zeros do not mean octal: "-0042" is -42. One past either end of int64 is Range, as is
  // any longer run of digits, while spaces, underscores, a hex prefix or a second sign are Syntax.
  const Case cases[] = {
      {"0", 0, {}},
      {"+5", 5, {}},
      {"-0042", -42, {}},
      {"9223372036854775807", INT64_MAX, {}},
      {"-9223372036854775808", INT64_MIN, {}},
      {"9223372036854775808", {}, ParseFailure::Range},
      {"-9223372036854775809", {}, ParseFailure::Range},
      {"99999999999999999999999", {}, ParseFailure::Range},
      {"", {}, ParseFailure::Syntax},
      {"-", {}, ParseFailure::Syntax},
      {"+-5", {}, ParseFailure::Syntax},
      {" 5", {}, ParseFailure::Syntax},
      {"5 ", {}, ParseFailure::Syntax},
      {"1_000", {}, ParseFailure::Syntax},
      {"0x10", {}, ParseFailure::Syntax},
      {"1.5", {}, ParseFailure::Syntax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = parseInt64(c.text);
    if (c.want) {
      ASSERT_TRUE(got) << got.error().text();
      EXPECT_EQ(*got, *c.want);
    } else {
      EXPECT_EQ(failureOf(got), c.failure);
    }
  }
}

TEST(ParseInt64, BoundsAreRangeErrors) {
  // Both bounds are inclusive. A number that fits int64 but lies outside them gives the same Range
  // failure as one too long for int64.
  EXPECT_EQ(*parseInt64("300", 1, 300), 300);
  EXPECT_EQ(failureOf(parseInt64("301", 1, 300)), ParseFailure::Range);
  EXPECT_EQ(failureOf(parseInt64("0", 1, 300)), ParseFailure::Range);
  EXPECT_EQ(failureOf(parseInt64("2147483648", INT32_MIN, INT32_MAX)), ParseFailure::Range);
  EXPECT_EQ(*parseInt64("-2147483648", INT32_MIN, INT32_MAX), INT32_MIN);
}

TEST(ParseFloat64, NotationsWordsAndFailures) {
  struct Case {
    std::string text;
    std::optional<double> want;
    std::optional<ParseFailure> failure;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Hex floats need a binary exponent: 0X1.8P1 is 1.5 times 2, or 3, but "0x10" is Syntax.
  // Overflow is Range although the word "inf" is accepted, and underflow such as 1e-400 gives 0
  // without failing. NaN takes no sign and no argument in brackets.
  const Case cases[] = {
      {"0.25", 0.25, {}},
      {"+1e3", 1000, {}},
      {"-.5", -0.5, {}},
      {"5.", 5, {}},
      {"0x1p-2", 0.25, {}},
      {"0X1.8P1", 3, {}},
      {"inf", inf, {}},
      {"-Infinity", -inf, {}},
      {"+INF", inf, {}},
      {"1e-400", 0, {}},
      {"1e400", {}, ParseFailure::Range},
      {"-1e400", {}, ParseFailure::Range},
      {"", {}, ParseFailure::Syntax},
      {"x", {}, ParseFailure::Syntax},
      {" 5", {}, ParseFailure::Syntax},
      {"+-5", {}, ParseFailure::Syntax},
      {"1e", {}, ParseFailure::Syntax},
      {"0x10", {}, ParseFailure::Syntax},
      {"-nan", {}, ParseFailure::Syntax},
      {"nan(1)", {}, ParseFailure::Syntax},
      {"infinit", {}, ParseFailure::Syntax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = parseFloat64(c.text);
    if (c.want) {
      ASSERT_TRUE(got) << got.error().text();
      EXPECT_EQ(*got, *c.want);
    } else {
      EXPECT_EQ(failureOf(got), c.failure);
    }
  }
  // Kept out of the table because NaN is unequal to itself, so EXPECT_EQ could not pass.
  auto nan = parseFloat64("NaN");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
}

TEST(ParseBool, TheTwelveWords) {
  // Comparing with true or false matters: a Result tested on its own says only that parsing
  // succeeded, which holds for "false" as well.
  for (const char* yes : {"1", "t", "T", "TRUE", "true", "True"}) EXPECT_EQ(parseBool(yes), true) << yes;
  for (const char* no : {"0", "f", "F", "FALSE", "false", "False"}) EXPECT_EQ(parseBool(no), false) << no;
  // Mixed case such as "tRUE" and surrounding spaces are refused, as only the listed spellings
  // count.
  for (const char* bad : {"", "yes", "tRUE", " true", "2"}) EXPECT_EQ(failureOf(parseBool(bad)), ParseFailure::Syntax) << bad;
}

TEST(ParseError, QuotesTheInputAndGivesTheReasonOnly) {
  EXPECT_EQ(parseInt64("x").error().text(), R"(parsing "x": invalid syntax)");
  EXPECT_EQ(parseFloat64("1e999").error().text(), R"(parsing "1e999": value out of range)");
  // A quote inside the input is escaped, so the end of the quoted text stays clear in the message.
  EXPECT_EQ(parseBool("a\"b").error().text(), R"(parsing "a\"b": invalid syntax)");
}

}  // namespace
}  // namespace ferno
