/*
 * Checks a JSON text in a single pass and notes the byte ranges of its outer parts on the way.
 * quickJsonLayout() clears the result and lets a Scanner fill it: run() walks the values with its
 * own stack of open brackets, the token methods move one shared index forward, and addSpan()
 * records array elements. Ranges are half-open offsets into the text. The first thing that can't
 * be accepted ends the scan with false, and what was noted so far is dropped.
 */
#include "support/json_layout.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "support/ascii.h"
#include "support/large_buffer.h"
#include "support/utf8.h"

namespace ferno {
namespace {

// Bytes a string holds as they are: not the quote, the backslash, a control character or a byte of
// a multi-byte sequence.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> table{};
  for (unsigned c = 0x20; c < 0x80; ++c) table[c] = true;
  table['"'] = table['\\'] = false;
  return table;
}();

// The index never passes n_, so `n_ - i` can't wrap around. A token method that returns false may
// leave the index in the middle of the token, which does no harm because run() then gives up at
// once.
class Scanner {
 public:
  Scanner(std::string_view text, int maxDepth, std::size_t runBytes, JsonLayout& out)
      : s_(text), n_(text.size()), maxDepth_(maxDepth), runBytes_(runBytes), out_(out) {}

  bool run();

 private:
  // Past the plain bytes of a string from `i`.
  std::size_t skipPlain(std::size_t i) const {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // Signed: the bytes from 0x80 compare below it too.
    const __m128i space = _mm_set1_epi8(0x20);
    // Only whole blocks of 16 bytes are loaded, so nothing past the text is read; the table loop
    // below takes the rest.
    while (n_ - i >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s_.data() + i));
      const __m128i hit =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
      const int mask = _mm_movemask_epi8(hit);
      // Bit k of the mask stands for byte k, so the lowest set bit is the first stop: a quote at
      // byte 3 and a backslash at byte 7 give 0x88, hence i + 3.
      if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      i += 16;
    }
#endif
    while (i < n_ && kPlain[static_cast<unsigned char>(s_[i])]) ++i;
    return i;
  }
  std::size_t skipBlanks(std::size_t i) const {
    while (i < n_ && isJSONSpace(s_[i])) ++i;
    return i;
  }
  int unitAt(std::size_t i) const { return jsonEscapedUnit(s_, i); }
  bool string(std::size_t& i) const;
  bool number(std::size_t& i) const;
  bool literal(std::size_t& i, std::string_view word) const {
    if (n_ - i < word.size() || std::memcmp(s_.data() + i, word.data(), word.size()) != 0) return false;
    i += word.size();
    return true;
  }
  // Joins the element to the last run if that run belongs to the same array and stays within
  // runBytes_ from its begin to the new end, commas and blanks between included. An element larger
  // than the limit still gets a span, alone.
  void addSpan(std::size_t begin, std::size_t end) {
    auto& spans = out_.spans;
    if (spans.size() > arrayFirst_ && end - spans.back().begin <= runBytes_) {
      spans.back().end = end;
      return;
    }
    // Doubling keeps the number of reallocations low; the 16 makes room when the list is still
    // empty.
    if (spans.size() == spans.capacity()) reserveLargeBuffer(spans, 2 * spans.size() + 16);
    spans.push_back({begin, end});
  }

  std::string_view s_;
  std::size_t n_;
  int maxDepth_;
  std::size_t runBytes_;
  JsonLayout& out_;
  // Index of the first span of the array being read. Spans before it belong to earlier member
  // arrays and must not be extended.
  std::size_t arrayFirst_ = 0;
};

bool Scanner::string(std::size_t& i) const {
  ++i;  // the opening quote
  for (;;) {
    i = skipPlain(i);
    if (i == n_) return false;
    const auto c = static_cast<unsigned char>(s_[i]);
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\\') {
      if (n_ - i < 2) return false;
      switch (s_[i + 1]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
          i += 2;
          continue;
        case 'u': break;
        default: return false;
      }
      const int unit = unitAt(i);
      if (unit < 0) return false;
      if (unit < 0xD800 || unit > 0xDFFF) {
        i += 6;
        continue;
      }
      // Only a high surrogate followed by a low one is taken as it stands.
      const int next = unit <= 0xDBFF ? unitAt(i + 6) : -1;
      // Also refuses a low surrogate that comes first, since `next` is then -1.
      if (next < 0xDC00 || next > 0xDFFF) return false;
      i += 12;
      continue;
    }
    if (c < 0x80) return false;  // a control character
    const auto d = utf8::decode(s_, i);
    // The size tells a bad byte from a U+FFFD properly encoded in the text, which takes three
    // bytes and is accepted.
    if (d.rune == utf8::kRuneError && d.size == 1) return false;
    i += d.size;
  }
}

bool Scanner::number(std::size_t& i) const {
  if (s_[i] == '-') ++i;
  const std::size_t intStart = i;
  if (i < n_ && s_[i] == '0') {
    // A leading zero stands alone: in "01" the number ends after the 0, and run() then fails on
    // the 1.
    ++i;
  } else if (i < n_ && s_[i] >= '1' && s_[i] <= '9') {
    while (i < n_ && isAsciiDigit(s_[i])) ++i;
  } else {
    return false;
  }
  // Past these the decoder's range rules need their own look.
  if (i - intStart > 200) return false;
  if (i < n_ && s_[i] == '.') {
    ++i;
    if (i == n_ || !isAsciiDigit(s_[i])) return false;
    while (i < n_ && isAsciiDigit(s_[i])) ++i;
  }
  if (i < n_ && (s_[i] == 'e' || s_[i] == 'E')) {
    ++i;
    if (i < n_ && (s_[i] == '+' || s_[i] == '-')) ++i;
    if (i == n_ || !isAsciiDigit(s_[i])) return false;
    while (i < n_ && s_[i] == '0') ++i;
    const std::size_t digits = i;
    while (i < n_ && isAsciiDigit(s_[i])) ++i;
    // Leading zeros were passed above and don't count: "1e007" has one digit here, "1e100" has
    // three and is refused.
    if (i - digits > 2) return false;
  }
  return true;
}

// For {"a":[1,2]} with room for a run of three bytes, this notes the key as [1, 4), the value as
// [5, 10) and one span [6, 9), with the member's first 0 and last 1.
bool Scanner::run() {
  std::size_t i = skipBlanks(0);
  if (i == n_) return false;
  if (s_[i] == '[') out_.kind = JsonParts::Kind::Array;
  if (s_[i] == '{') out_.kind = JsonParts::Kind::Object;
  const bool wrapped = out_.kind == JsonParts::Kind::Object;
  // The open containers, innermost last: '{' or '['.
  std::string open;
  std::size_t begin1 = 0;  // where the value at depth 1 began
  std::size_t begin2 = 0;  // where the value at depth 2 began
  for (;;) {
    // A value starts at i.
    if (i == n_) return false;
    const std::size_t depth = open.size();
    if (depth == 1) begin1 = i;
    else if (depth == 2) begin2 = i;
    const char c = s_[i];
    bool ended = true;
    switch (c) {
      case '{':
      case '[': {
        // Tested before the push, so exactly maxDepth_ levels may be open; with 0 only a scalar
        // passes.
        if (static_cast<int>(depth) >= maxDepth_) return false;
        open.push_back(c);
        if (static_cast<int>(open.size()) > out_.maxDepth) out_.maxDepth = static_cast<int>(open.size());
        if (c == '[' && wrapped && depth == 1) {
          JsonParts::Member& m = out_.members.back();
          m.isArray = true;
          m.first = m.last = arrayFirst_ = out_.spans.size();
        }
        i = skipBlanks(i + 1);
        if (i < n_ && s_[i] == (c == '{' ? '}' : ']')) {
          open.pop_back();
          ++i;
          break;  // an empty container ended
        }
        if (c == '{') {
          if (i == n_ || s_[i] != '"') return false;
          const std::size_t key = i;
          if (!string(i)) return false;
          if (wrapped && open.size() == 1) {
            out_.keys.push_back({key, i});
            out_.members.emplace_back();
          }
          i = skipBlanks(i);
          if (i == n_ || s_[i] != ':') return false;
          i = skipBlanks(i + 1);
        }
        // The container has a first child, which the next round of the outer loop reads at i.
        ended = false;
        break;
      }
      case '"':
        if (!string(i)) return false;
        break;
      case 't':
        if (!literal(i, "true")) return false;
        break;
      case 'f':
        if (!literal(i, "false")) return false;
        break;
      case 'n':
        if (!literal(i, "null")) return false;
        break;
      default:
        if (c != '-' && !isAsciiDigit(c)) return false;
        if (!number(i)) return false;
        break;
    }
    if (!ended) continue;
    // A value ended at i; close the containers it ends.
    for (;;) {
      // Number of containers around the value that just ended. Closing one below ends a value of
      // its parent, so the loop comes round again one level lower.
      const std::size_t level = open.size();
      if (level == 1) {
        if (wrapped) {
          out_.members.back().value = {begin1, i};
        } else {
          addSpan(begin1, i);
        }
      } else if (level == 2 && wrapped && out_.members.back().isArray) {
        addSpan(begin2, i);
      }
      if (level == 0) return skipBlanks(i) == n_;
      i = skipBlanks(i);
      if (i == n_) return false;
      const char top = open.back();
      if (s_[i] == ',') {
        // A trailing comma fails later: in an array the next round finds a bracket where a value
        // must start, in an object the quote is missing.
        i = skipBlanks(i + 1);
        if (top == '{') {
          if (i == n_ || s_[i] != '"') return false;
          const std::size_t key = i;
          if (!string(i)) return false;
          if (wrapped && level == 1) {
            out_.keys.push_back({key, i});
            out_.members.emplace_back();
          }
          i = skipBlanks(i);
          if (i == n_ || s_[i] != ':') return false;
          i = skipBlanks(i + 1);
        }
        break;  // the next value
      }
      if (s_[i] != (top == '{' ? '}' : ']')) return false;
      open.pop_back();
      ++i;
      // Completes the range [first, last) of spans for this member's array.
      if (top == '[' && wrapped && level == 2) out_.members.back().last = out_.spans.size();
    }
  }
}

}  // namespace

int jsonEscapedUnit(std::string_view s, std::size_t pos) {
  if (pos + 6 > s.size() || s[pos] != '\\' || s[pos + 1] != 'u') return -1;
  int v = 0;
  for (std::size_t k = pos + 2; k < pos + 6; ++k) {
    const int h = asciiHexValue(s[k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

bool quickJsonLayout(std::string_view text, int maxDepth, std::size_t runBytes, JsonLayout& out) {
  out = JsonLayout();
  if (!Scanner(text, maxDepth, runBytes, out).run()) {
    out = JsonLayout();
    return false;
  }
  return true;
}

}  // namespace ferno
