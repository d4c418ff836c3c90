/*
 * Turns UTF-8 bytes into code points and back, with bad input becoming U+FFFD instead of an error.
 * The scanning functions move through the text by the size that decode reports, so they agree on
 * where a character starts and on what counts as one bad byte. Nothing is kept between calls.
 */
#include "support/utf8.h"

namespace ferno::utf8 {
namespace {

bool cont(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

}  // namespace

Decoded decode(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return {kRuneError, 0};
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
  const std::size_t n = s.size() - pos;
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1};
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2. C3 A9 gives
  // (3 << 6) | 0x29 = 0xE9.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (n >= 2 && cont(p[1])) return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F)), 2};
    // Only the lead is consumed, so the byte after it gets its own chance: C3 41 gives U+FFFD,
    // then 'A'.
    return {kRuneError, 1};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    unsigned char lo = 0x80, hi = 0xBF;
    // A second byte below A0 would encode a value under U+0800, which has a shorter form.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
    if (n >= 3 && p[1] >= lo && p[1] <= hi && cont(p[2]))
      return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)), 3};
    return {kRuneError, 1};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    unsigned char lo = 0x80, hi = 0xBF;
    // The same rule for four bytes: below 90 the value would be under U+10000.
    if (b0 == 0xF0) lo = 0x90;
    // Above 8F the value would pass U+10FFFF.
    if (b0 == 0xF4) hi = 0x8F;
    if (n >= 4 && p[1] >= lo && p[1] <= hi && cont(p[2]) && cont(p[3]))
      return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                                    (p[3] & 0x3F)),
              4};
    return {kRuneError, 1};
  }
  return {kRuneError, 1};
}

void append(std::string& out, char32_t r) {
  if (r < 0x80) {
    out.push_back(static_cast<char>(r));
  } else if (r < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (r >> 6)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r < 0x10000) {
    if (r >= 0xD800 && r <= 0xDFFF) r = kRuneError;
    out.push_back(static_cast<char>(0xE0 | (r >> 12)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (r >> 18)));
    out.push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else {
    append(out, kRuneError);
  }
}

bool valid(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    auto d = decode(s, i);
    // Both tests are needed: a U+FFFD properly encoded in the text (EF BF BD) gives the same rune,
    // but with size 3, and is valid.
    if (d.rune == kRuneError && d.size == 1) return false;
    i += d.size;
  }
  return true;
}

std::size_t runeCount(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++count) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else {
      i += decode(s, i).size;
    }
  }
  return count;
}

std::string sanitize(std::string_view s) {
  std::string out;
  // A starting size only: each bad byte grows to three.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto d = decode(s, i);
    if (d.rune == kRuneError && d.size == 1) {
      append(out, kRuneError);
    } else {
      out.append(s.substr(i, d.size));
    }
    i += d.size;
  }
  return out;
}

}  // namespace ferno::utf8
