/*
 * Escapes one URL path segment byte by byte, after answering the two dot segments directly, so a
 * multi-byte UTF-8 character becomes one escape per byte.
 */
#include "support/path_segment.h"

namespace ferno {

std::string escapePathSegment(std::string_view segment) {
  // "." and ".." would name the current or the parent folder and so change the endpoint.
  if (segment == ".") return "%2E";
  if (segment == "..") return "%2E%2E";
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(segment.size());
  for (char ch : segment) {
    // Unsigned, because a negative char would give the shift below a negative index into hex.
    auto c = static_cast<unsigned char>(ch);
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    switch (c) {
      case '-': case '_': case '.': case '~': case '$': case '&': case '+': case ':': case '=': case '@':
        keep = true;
        break;
      default:
        break;
    }
    if (keep) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // High nibble first: a slash, 0x2F, becomes "%2F".
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    }
  }
  return out;
}

}  // namespace ferno
