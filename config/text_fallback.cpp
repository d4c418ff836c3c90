/*
 * Trims, splits and changes the case of text with its own small UTF-8 decoder. trimSpace and
 * fields walk the text forward one decoded rune at a time, so a byte inside a longer character is
 * not mistaken for a space: in "à" (C3 A0) the A0 is not read as U+00A0. Both return views into
 * the caller's text, which must outlive them.
 */
#include "config/text_fallback.h"

#include <cstddef>
#include <cstdint>

namespace ferno::config::text {
namespace {

bool isSpaceRune(char32_t r) {
  switch (r) {
    case U'\t': case U'\n': case U'\v': case U'\f': case U'\r': case U' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

// Decodes the rune at s[i]; `len` gets its byte length. Invalid bytes decode as U+FFFD, length 1.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& len) {
  auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t c = b(i);
  len = 1;
  if (c < 0x80) return c;
  std::size_t need = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (need == 0 || c > 0xF4 || i + need >= s.size()) return 0xFFFD;
  // The shift leaves the payload bits of the lead byte: masks 0x1F, 0x0F and 0x07 for need 1, 2
  // and 3. E2 80 A8 gives 2, then 0x80, then 0x2028.
  char32_t r = c & (0x3F >> need);
  for (std::size_t k = 1; k <= need; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0xFFFD;
    r = (r << 6) | (b(i + k) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Overlong forms must fail here: C0 A0 would otherwise decode to 0x20 and count as a space.
  if (r < kMin[need] || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return 0xFFFD;
  len = need + 1;
  return r;
}

}  // namespace

std::string_view trimSpace(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t len = 0;
    if (!isSpaceRune(decodeAt(s, start, len))) break;
    start += len;
  }
  // Moves past each rune that is not white space, so inner spaces stay: " a b " gives start 1 and
  // end 4. White space alone leaves end at start, an empty view.
  std::size_t end = start;
  for (std::size_t i = start; i < s.size();) {
    std::size_t len = 0;
    bool space = isSpaceRune(decodeAt(s, i, len));
    i += len;
    if (!space) end = i;
  }
  return s.substr(start, end - start);
}

std::vector<std::string_view> fields(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t begin = 0;
  bool inField = false;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 0;
    bool space = isSpaceRune(decodeAt(s, i, len));
    if (space && inField) {
      out.push_back(s.substr(begin, i - begin));
      inField = false;
    } else if (!space && !inField) {
      begin = i;
      inField = true;
    }
    i += len;
  }
  if (inField) out.push_back(s.substr(begin));
  return out;
}

std::string toLower(std::string_view s) {
  std::string out(s);
  // Bytes of multi-byte characters lie outside A to Z, so they pass through unchanged.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string toUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace ferno::config::text
