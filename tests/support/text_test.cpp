/*
 * Pins the results of the text helpers with fixed examples: duration formatting, case mapping,
 * trimming, splitting, joining, character classes and replacement. The string helpers work on
 * UTF-8 text, while the class predicates and toLowerRune take one code point at a time.
 */
#include "support/text.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace std::chrono_literals;

// Below one second a single unit is chosen; from there on hours, minutes and seconds are used, and
// units after the first stay even when zero. 123500ms is 120s plus 3.5s, hence "2m3.5s". The
// magnitude of INT64_MIN is one more than INT64_MAX, so negating the signed count would overflow.
TEST(FormatDuration, CompactForms) {
  const struct {
    std::chrono::nanoseconds d;
    const char* want;
  } cases[] = {
      {0ns, "0s"},
      {1ns, "1ns"},
      {999ns, "999ns"},
      {1500ns, "1.5µs"},
      {1ms, "1ms"},
      {153247us, "153.247ms"},
      {1500ms, "1.5s"},
      {4s, "4s"},
      {59s, "59s"},
      {120s, "2m0s"},
      {123500ms, "2m3.5s"},
      {300s, "5m0s"},
      {3600s, "1h0m0s"},
      {1h + 1min + 1s + 1ns, "1h1m1.000000001s"},
      {-1500ms, "-1.5s"},
      {std::chrono::nanoseconds(INT64_MIN), "-2562047h47m16.854775808s"},
      {std::chrono::nanoseconds(INT64_MAX), "2562047h47m16.854775807s"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDuration(c.d), c.want) << c.want;
}

// Each code point maps to one code point: ß has no single upper-case form and stays, and İ becomes
// a plain i without a combining dot. An invalid byte is replaced by U+FFFD, written EF BF BD.
TEST(Casing, SimpleUnicodeCaseMapping) {
  const struct {
    const char* in;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"api_id", "API_ID", "api_id"},
      {"isDefaultVersion", "ISDEFAULTVERSION", "isdefaultversion"},
      {"élan Straße", "ÉLAN STRAßE", "élan straße"},
      {"ǆ ǅ Ǆ", "Ǆ Ǆ Ǆ", "ǆ ǆ ǆ"},
      {"ΑβΓ", "ΑΒΓ", "αβγ"},
      {"ı", "I", "ı"},
      {"İ", "İ", "i"},
      {"𐐨", "𐐀", "𐐨"},
      {"x\xffy", "X\xEF\xBF\xBDY", "x\xEF\xBF\xBDy"},
      {"123-_.", "123-_.", "123-_."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUpper(c.in), c.upper) << c.in;
    EXPECT_EQ(toLower(c.in), c.lower) << c.in;
  }
}

// Unlike case mapping, trimming keeps an invalid byte as it is.
TEST(TrimSpace, UnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trimSpace(" \t a b \n\r\v\f"), "a b");
  EXPECT_EQ(trimSpace("\u00a0x\u3000"), "x");
  EXPECT_EQ(trimSpace("\u2028\u0085x y\u2029"), "x y");
  EXPECT_EQ(trimSpace("\u200bx"), "\u200bx");  // zero width space is not white space
  EXPECT_EQ(trimSpace("x\xff "), "x\xff");
  EXPECT_EQ(trimSpace(""), "");
  EXPECT_EQ(trimSpace(" \u2003 "), "");
}

TEST(SplitFields, RunsOfWhiteSpaceSeparate) {
  EXPECT_EQ(splitFields(" a  b\tc\u2003d "), (std::vector<std::string_view>{"a", "b", "c", "d"}));
  EXPECT_TRUE(splitFields(" \n ").empty());
  EXPECT_EQ(splitFields("one"), (std::vector<std::string_view>{"one"}));
}

// Every separator counts, so n separators give n + 1 pieces: "a.b..c" has an empty third piece,
// and empty text gives one empty piece rather than none.
TEST(SplitString, EverySeparator) {
  EXPECT_EQ(splitString("a.b..c", "."), (std::vector<std::string_view>{"a", "b", "", "c"}));
  EXPECT_EQ(splitString("", "."), (std::vector<std::string_view>{""}));
  EXPECT_EQ(joinStrings({"a", "b", "c"}, ", "), "a, b, c");
}

TEST(Classes, LettersDigitsSpaces) {
  EXPECT_TRUE(isLetter(U'a'));
  EXPECT_TRUE(isLetter(U'é'));
  EXPECT_TRUE(isLetter(U'日'));
  EXPECT_TRUE(isLetter(0xAA));
  EXPECT_FALSE(isLetter(U'1'));
  EXPECT_FALSE(isLetter(U'_'));
  EXPECT_TRUE(isDigit(U'7'));
  EXPECT_TRUE(isDigit(0x0661));  // Arabic-Indic one
  EXPECT_FALSE(isDigit(0xB2));   // superscript two is not a decimal digit
  EXPECT_TRUE(isSpace(0x3000));
  EXPECT_FALSE(isSpace(0x200B));
}

// Both predicates can be false for the same letter, so a letter that is not upper case need not be
// lower case.
TEST(Classes, UpperAndLowerCaseLetters) {
  struct Case {
    char32_t r;
    bool upper, lower;
  };
  const Case cases[] = {
      {U'A', true, false},   {U'z', false, true},  {U'É', true, false}, {U'ß', false, true},
      {0x01C5, false, false},  // Dž is title case, neither upper nor lower
      {U'Ω', true, false},   {U'ж', false, true},  {U'日', false, false}, {U'7', false, false},
      {0xAA, false, false},  // ª is a letter of category Lo
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.r));
    EXPECT_EQ(isUpper(c.r), c.upper);
    EXPECT_EQ(isLower(c.r), c.lower);
  }
  EXPECT_EQ(toLowerRune(U'Ä'), U'ä');
  EXPECT_EQ(toLowerRune(U'1'), U'1');
}

}  // namespace
}  // namespace ferno

namespace ferno {
namespace {

// Each match is replaced once and the scan goes on behind the replacement: "aaa" with a to aa
// gives six letters, where rescanning would not end. An empty search text changes nothing.
TEST(ReplaceAll, LeftToRightWithoutRescanningReplacements) {
  struct Case {
    std::string text, from, to, want;
  } cases[] = {
      {"a-b-c", "-", "+", "a+b+c"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"for __ferno x", "for __ferno", "for vorn", "for vorn x"},
      {"none", "x", "y", "none"},
      {"keep", "", "y", "keep"},
  };
  for (const auto& c : cases) EXPECT_EQ(replaceAll(c.text, c.from, c.to), c.want) << c.text;
}

}  // namespace
}  // namespace ferno
