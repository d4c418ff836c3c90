/*
 * Pins three ways of showing text: quoted as Go's %q does it, made fit for a terminal without
 * quotes, and as a bracketed list joined by spaces. The first two write controls and invalid bytes
 * alike, but terminalSafe leaves quotes and backslashes alone. Its result therefore cannot be
 * decoded: \n in it may be a line break or two typed characters.
 */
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
      // Bytes that start no valid sequence are shown one by one; a written-out U+FFFD is itself.
      {"\xc0\xaf", R"("\xc0\xaf")"},                  // overlong
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},         // a surrogate
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // above U+10FFFF
      {"\xe2\x82", R"("\xe2\x82")"},                  // cut short
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.in;
}

TEST(TerminalSafe, ShowsControlsEscapedAndLeavesPrintableTextAlone) {
  // Some inputs are split after \x9b because a hex escape would swallow the digits that follow it.
  struct Case {
    const char* name;
    std::string in;
    // Keep lets \n, \t and \r\n through. A lone \r is still escaped, since it would send the
    // cursor back to overwrite the line.
    LineBreaks lineBreaks;
    std::string want;
  } cases[] = {
      {"plain ASCII", "v1.2.3 ok", LineBreaks::Escape, "v1.2.3 ok"},
      {"quotes and backslashes stay", R"(a"b\c)", LineBreaks::Escape, R"(a"b\c)"},
      {"printable Unicode stays", "h\xc3\xa9llo \xe2\x9c\x93 \xf0\x9f\x98\x80 \xc2\xa0", LineBreaks::Escape,
       "h\xc3\xa9llo \xe2\x9c\x93 \xf0\x9f\x98\x80 \xc2\xa0"},
      {"ESC sequence", "\x1b]0;pwned\x07\x1b[2J1.0", LineBreaks::Escape, R"(\x1b]0;pwned\a\x1b[2J1.0)"},
      {"NUL and other C0", std::string("a\0b\x01\x1f", 5), LineBreaks::Escape, R"(a\x00b\x01\x1f)"},
      {"DEL", "a\x7f", LineBreaks::Escape, R"(a\x7f)"},
      {"8-bit CSI and NEL", "\xc2\x9b" "31m\xc2\x85", LineBreaks::Escape, R"(\u009b31m\u0085)"},
      {"C1 bounds", "\xc2\x80\xc2\x9f", LineBreaks::Escape, R"(\u0080\u009f)"},
      {"invalid UTF-8", "a\xff\xc0\xafz", LineBreaks::Escape, R"(a\xff\xc0\xafz)"},
      {"raw 8-bit CSI byte", "\x9b" "2J", LineBreaks::Escape, R"(\x9b2J)"},
      {"line breaks in one-line text", "user\n  \xe2\x9c\x93 Auth: x\tz\r\n", LineBreaks::Escape,
       R"(user\n  )" "\xe2\x9c\x93" R"( Auth: x\tz\r\n)"},
      {"line breaks kept in multi-line text", "a\n\tb\r\nc", LineBreaks::Keep, "a\n\tb\r\nc"},
      {"lone CR escaped even when kept", "a\rb\r", LineBreaks::Keep, R"(a\rb\r)"},
      {"ESC escaped when kept", "x\n\x1b[1m", LineBreaks::Keep, "x\n" R"(\x1b[1m)"},
      {"empty", "", LineBreaks::Escape, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terminalSafe(c.in, c.lineBreaks), c.want);
  }
}

TEST(Quote, BracketList) {
  EXPECT_EQ(bracketList({}), "[]");
  EXPECT_EQ(bracketList({"a", "b"}), "[a b]");
}

}  // namespace
}  // namespace ferno
