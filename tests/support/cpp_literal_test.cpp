/*
 * Checks that bytes become a C++ string literal that reads back as the same bytes.
 */
#include <gtest/gtest.h>

#include "support/cpp_literal.h"

namespace ferno {
namespace {

TEST(CppStringLiteral, EscapesWhatTheSourceCouldMisread) {
  struct Case {
    std::string_view bytes, literal;
  };
  // Escapes use three octal digits, the most C++ reads, so \000 followed by 1 stays two
  // characters. That input needs its length given, as it starts with a zero byte.
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"a\n\tb", R"("a\012\011b")"},
      {std::string_view("\0" "1", 2), R"("\0001")"},  // the digit after an escape stays a digit
      {"?\?=", R"("\077\077=")"},                       // no trigraph
      {"\xc3\xa9\x7f", R"("\303\251\177")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(cppStringLiteral(c.bytes), c.literal);
  }
}

}  // namespace
}  // namespace ferno
