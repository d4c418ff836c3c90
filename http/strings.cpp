/*
 * Trims Unicode white space and folds ASCII letters without consulting the locale. Trimming
 * decodes forward from the front one code point at a time, then works backward from the end, where
 * each candidate start is found from the continuation bytes and confirmed by decoding it again.
 * The trimmed result is a view into the caller's text and must not outlive it.
 */
#include "http/strings.h"

#include <cstdint>

namespace ferno::http {
namespace {

bool isUnicodeSpace(char32_t c) {
  switch (c) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes the code point at s[i] (length in n); invalid sequences decode as U+FFFD of length 1.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& n) {
  auto b = static_cast<unsigned char>(s[i]);
  n = 1;
  if (b < 0x80) return b;
  std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) return 0xFFFD;
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E3 80
  // 80 gives 0x3, then 0xC0, then 0x3000, a space.
  char32_t c = b & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (cb & 0x3F);
  }
  n = len;
  return c;
}

// Start of the code point that ends just before position e.
std::size_t lastStart(std::string_view s, std::size_t e) {
  // Needs e > 0. The walk steps back over at most three continuation bytes.
  std::size_t i = e - 1;
  while (i > 0 && e - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace

std::string_view trimSpace(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    std::size_t n;
    if (!isUnicodeSpace(decodeAt(s, b, n))) break;
    b += n;
  }
  std::size_t e = s.size();
  while (e > b) {
    std::size_t start = lastStart(s, e), n;
    char32_t c = decodeAt(s, start, n);
    if (start + n != e) {  // not a whole character: not a space
      break;
    }
    if (!isUnicodeSpace(c)) break;
    e = start;
  }
  return s.substr(b, e - b);
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool equalFoldASCII(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace ferno::http
