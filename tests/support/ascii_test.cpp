/*
 * Checks text helpers that act on ASCII characters only and leave the bytes of other UTF-8
 * characters unchanged.
 */
#include "support/ascii.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(Ascii, CaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(asciiLower("Content-TYPE 9 \xC3\x89"), "content-type 9 \xC3\x89");
  EXPECT_EQ(asciiUpper("get-\xC3\xA9z"), "GET-\xC3\xA9Z");
  EXPECT_TRUE(equalFoldAscii("X-Api-KEY", "x-api-key"));
  EXPECT_FALSE(equalFoldAscii("key", "keys"));
  // These are the UTF-8 forms of a capital and a small accented e, which must not count as equal.
  EXPECT_FALSE(equalFoldAscii("\xC3\x89", "\xC3\xA9"));
}

// A capital right after the first letter marks an acronym, so SSL stays while a lone A is lowered.
TEST(Ascii, LowerInitialKeepsAcronyms) {
  EXPECT_EQ(lowerAsciiInitial("No such file or directory"), "no such file or directory");
  EXPECT_EQ(lowerAsciiInitial("SSL certificate problem"), "SSL certificate problem");
  EXPECT_EQ(lowerAsciiInitial("A"), "a");
  EXPECT_EQ(lowerAsciiInitial(""), "");
}

TEST(Ascii, TrimsAsciiSpaceOnly) {
  EXPECT_EQ(trimAsciiSpace(" \t\v\f\r\nx y\n "), "x y");
  EXPECT_EQ(trimAsciiSpace("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // U+00A0 is not ASCII
  EXPECT_EQ(trimTrailingAsciiSpace("  x \n"), "  x");
  EXPECT_EQ(trimAsciiSpace(" \n"), "");
}

}  // namespace
}  // namespace ferno
