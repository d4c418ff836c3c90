/*
 * Builds the quoted literal in one pass over the bytes.
 */
#include "support/cpp_literal.h"

namespace ferno {

std::string cppStringLiteral(std::string_view bytes) {
  static constexpr char kOctal[] = "01234567";
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  // Unsigned, so bytes from 0x80 up give a valid table index when shifted.
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      out += '\\';
      // Two bits, then three and three: a newline, 0x0a, becomes \012.
      out += kOctal[c >> 6];
      out += kOctal[(c >> 3) & 7];
      out += kOctal[c & 7];
    }
  }
  out += '"';
  return out;
}

}  // namespace ferno
