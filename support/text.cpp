/*
 * Formats durations and maps, classifies, trims, splits, joins and replaces text. Case mapping,
 * trimming and field splitting walk the text by code point through utf8::decode, where an invalid
 * byte shows as kRuneError with size 1 and does not count as a space. Case mapping and letter
 * tests answer ASCII directly; beyond it, mapping goes to a C library locale and letter tests to
 * range tables. The returned string_views point into the caller's text, which must outlive them.
 */
#include "support/text.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cwctype>

#include <locale.h>
#include <wctype.h>

#include "support/ascii.h"

#include "support/unicode_tables.h"
#include "support/utf8.h"

namespace ferno {
namespace {

// Writes the fraction of v / 10^prec into the end of buf, without trailing zeros, and returns the
// integer part. Nothing is written (not even a point) when the fraction is zero.
std::uint64_t formatFraction(std::string& rev, std::uint64_t v, int prec) {
  // Turns true at the first non-zero digit from the right, which drops trailing zeros: v = 1500
  // with prec 3 skips two zeros, pushes '5' and '.', and returns 1.
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    const auto digit = v % 10;
    print = print || digit != 0;
    if (print) rev.push_back(static_cast<char>('0' + digit));
    v /= 10;
  }
  if (print) rev.push_back('.');
  return v;
}

// Pushes the last digit first, as rev is reversed at the end. Zero has its own branch because the
// loop would write nothing.
void formatInteger(std::string& rev, std::uint64_t v) {
  if (v == 0) {
    rev.push_back('0');
    return;
  }
  while (v > 0) {
    rev.push_back(static_cast<char>('0' + v % 10));
    v /= 10;
  }
}

// The C.UTF-8 character-type locale, whose case mappings are Unicode's simple mappings.
locale_t unicodeLocale() {
  // Looked up once per process. When none of the names is installed the result is null, and case
  // mapping leaves non-ASCII characters unchanged.
  static const locale_t loc = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      if (locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return l;
    }
    return static_cast<locale_t>(nullptr);
  }();
  return loc;
}

// Bytes below 0x80 skip decoding, and their result is cut to one char, so map must turn ASCII into
// ASCII.
template <class Map>
std::string mapRunes(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(map(c)));
      ++i;
      continue;
    }
    const auto d = utf8::decode(s, i);
    utf8::append(out, d.rune == utf8::kRuneError ? d.rune : map(d.rune));
    i += d.size;
  }
  return out;
}

char32_t upperRune(char32_t r) {
  if (r < 0x80) return static_cast<unsigned char>(asciiUpper(static_cast<char>(r)));
  locale_t loc = unicodeLocale();
  if (!loc) return r;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(r), loc));
}

char32_t lowerRune(char32_t r) {
  if (r < 0x80) return static_cast<unsigned char>(asciiLower(static_cast<char>(r)));
  locale_t loc = unicodeLocale();
  if (!loc) return r;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(r), loc));
}

// The ranges must be sorted and must not overlap. upper_bound finds the first range that starts
// after r, so only the one before it can hold r: with 10-20 and 30-40, r = 25 steps back to 10-20
// and fails 25 <= 20.
bool inRanges(std::span<const unicode_tables::CodePointRange> table, char32_t r) {
  auto it = std::upper_bound(table.begin(), table.end(), r,
                             [](char32_t v, const unicode_tables::CodePointRange& range) { return v < range.first; });
  if (it == table.begin()) return false;
  --it;
  return r <= it->last;
}

}  // namespace

// Builds the text backwards, smallest unit first, and reverses it at the end. For 3661.5 seconds
// it pushes "s5.1", "m1" and "h1", giving "1h1m1.5s"; zero parts below the largest unit stay, so
// an hour is "1h0m0s".
std::string formatDuration(std::chrono::nanoseconds d) {
  const std::int64_t ns = d.count();
  const bool negative = ns < 0;
  // Negated as unsigned, because the smallest int64 has no positive counterpart and a signed
  // negation would overflow.
  std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(ns) : static_cast<std::uint64_t>(ns);
  constexpr std::uint64_t kMicro = 1000, kMilli = 1000 * kMicro, kSecond = 1000 * kMilli;
  std::string rev;  // built from the end
  // Below a second one unit is used, and prec is its number of decimal places down to a
  // nanosecond: 2050000 ns takes prec 6 and gives "2.05ms".
  if (u < kSecond) {
    if (u == 0) return "0s";
    int prec = 0;
    rev.push_back('s');
    if (u < kMicro) {
      rev.push_back('n');
    } else if (u < kMilli) {
      prec = 3;
      rev += "\xB5\xC2";  // "µ" reversed
    } else {
      prec = 6;
      rev.push_back('m');
    }
    u = formatFraction(rev, u, prec);
    formatInteger(rev, u);
  } else {
    rev.push_back('s');
    u = formatFraction(rev, u, 9);
    formatInteger(rev, u % 60);
    u /= 60;
    if (u > 0) {
      rev.push_back('m');
      formatInteger(rev, u % 60);
      u /= 60;
      if (u > 0) {
        rev.push_back('h');
        formatInteger(rev, u);
      }
    }
  }
  if (negative) rev.push_back('-');
  return std::string(rev.rbegin(), rev.rend());
}

std::string toUpper(std::string_view s) { return mapRunes(s, upperRune); }
std::string toLower(std::string_view s) { return mapRunes(s, lowerRune); }

// Takes a decoded code point, not a byte: 0x85 and 0xA0 also occur as continuation bytes inside
// other UTF-8 characters.
bool isSpace(char32_t r) {
  if (r <= 0xFF) return r == ' ' || (r >= '\t' && r <= '\r') || r == 0x85 || r == 0xA0;
  return r == 0x1680 || (r >= 0x2000 && r <= 0x200A) || r == 0x2028 || r == 0x2029 || r == 0x202F ||
         r == 0x205F || r == 0x3000;
}

bool isLetter(char32_t r) {
  if (r < 0x80) return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z');
  return inRanges(unicode_tables::letters(), r);
}

bool isDigit(char32_t r) {
  // Up to 0xFF only the ASCII digits count, so a superscript two, U+00B2, is no digit.
  if (r <= 0xFF) return r >= '0' && r <= '9';
  return inRanges(unicode_tables::digits(), r);
}

bool isUpper(char32_t r) {
  if (r < 0x80) return r >= 'A' && r <= 'Z';
  return inRanges(unicode_tables::upper(), r);
}

bool isLower(char32_t r) {
  if (r < 0x80) return r >= 'a' && r <= 'z';
  return inRanges(unicode_tables::lower(), r);
}

char32_t toLowerRune(char32_t r) { return lowerRune(r); }

std::string_view trimSpace(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    const auto d = utf8::decode(s, start);
    if (d.rune == utf8::kRuneError && d.size == 1) break;
    if (!isSpace(d.rune)) break;
    start += d.size;
  }
  std::size_t end = s.size();
  while (end > start) {
    // Step back to the start of the last code point.
    std::size_t k = end - 1;
    while (k > start && end - k < 4 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    const auto d = utf8::decode(s, k);
    // The sequence found must end exactly at end, otherwise the tail is malformed and stays. For a
    // trailing U+3000, bytes E3 80 80, k moves back two bytes and a size of 3 fits.
    if (k + d.size != end || (d.rune == utf8::kRuneError && d.size == 1)) break;
    if (!isSpace(d.rune)) break;
    end = k;
  }
  return s.substr(start, end - start);
}

// A run of spaces separates fields without making empty ones, so blank text gives an empty list.
std::vector<std::string_view> splitFields(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0, fieldStart = 0;
  bool inField = false;
  while (i < s.size()) {
    const auto d = utf8::decode(s, i);
    const bool space = !(d.rune == utf8::kRuneError && d.size == 1) && isSpace(d.rune);
    if (space && inField) {
      out.push_back(s.substr(fieldStart, i - fieldStart));
      inField = false;
    } else if (!space && !inField) {
      fieldStart = i;
      inField = true;
    }
    i += d.size;
  }
  if (inField) out.push_back(s.substr(fieldStart));
  return out;
}

// Keeps empty pieces, so "a,,b" split at "," gives "a", "" and "b", and empty text gives one empty
// piece.
std::vector<std::string_view> splitString(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  // An empty separator would match at start each time without moving on, and the loop would not
  // end.
  if (sep.empty()) {
    out.push_back(s);
    return out;
  }
  std::size_t start = 0;
  for (;;) {
    const auto pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, pos - start));
    start = pos + sep.size();
  }
}

std::string joinStrings(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  // The search goes on behind each match in the source, so inserted text is not searched again:
  // "a" to "aa" turns "aba" into "aabaa".
  for (std::size_t hit = text.find(from); hit != std::string_view::npos; hit = text.find(from, pos)) {
    out.append(text.substr(pos, hit - pos)).append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::size_t lineNumberAt(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  return static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
}

}  // namespace ferno
