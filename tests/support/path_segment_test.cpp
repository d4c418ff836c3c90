/*
 * Checks escapePathSegment byte by byte: é becomes two escapes, and "." and ".." are escaped
 * whole, since URL resolution would otherwise treat them as dot segments.
 */
#include "support/path_segment.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace std::string_view_literals;

TEST(PathSegment, EscapesAllButUnreservedAndSafeMarks) {
  // The sv suffix keeps bytes after an embedded NUL.
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"", ""},
      {"k1", "k1"},
      {"-_.~$&+:=@", "-_.~$&+:=@"},
      {"x/y", "x%2Fy"},
      {"a b?c#d%e", "a%20b%3Fc%23d%25e"},
      {"\xc3\xa9\x00\xff"sv, "%C3%A9%00%FF"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"...", "..."},
      {".a", ".a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(escapePathSegment(c.in), c.out);
  }
}

}  // namespace
}  // namespace ferno
