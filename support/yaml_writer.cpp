#include "support/yaml_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <rapidjson/document.h>

#include "support/ascii.h"
#include "support/json_string_pieces.h"
#include "support/json_value.h"
#include "support/natural_order.h"
#include "support/number_format.h"
#include "support/out_stream.h"
#include "support/text.h"
#include "support/utf8.h"

namespace ferno {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Characters that YAML cannot carry unescaped in any scalar style (or that a reader would take as
// line breaks or a byte order mark).
bool needsEscape(char32_t r) {
  if (r < 0x20) return true;  // includes tab, which plain and block scalars handle poorly
  if (r == 0x7F) return true;
  if (r >= 0x80 && r <= 0x9F) return true;  // C1 controls and NEL
  if (r == 0x2028 || r == 0x2029 || r == 0xFEFF || r == 0xFFFE || r == 0xFFFF) return true;
  return false;
}

// Past the printable ASCII from `i` (with `quotes`, also stopping at '"' and '\\').
std::size_t skipPrintable(std::string_view s, std::size_t i, bool quotes = false) {
  const std::size_t n = s.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time; signed, the bytes from 0x80 compare below the space too.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7F);
  // Without `quotes`, the space stands in for them: it never stops the search.
  const __m128i quote = _mm_set1_epi8(quotes ? '"' : 0x20);
  const __m128i backslash = _mm_set1_epi8(quotes ? '\\' : 0x20);
  while (n - i >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del)),
                                     _mm_andnot_si128(_mm_cmpeq_epi8(v, space),
                                                      _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash))));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    i += 16;
  }
#endif
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c >= 0x7F || (quotes && (c == '"' || c == '\\'))) break;
  }
  return i;
}

bool anyNeedsEscape(std::string_view s, bool allowNewlineAndTab) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Printable ASCII never needs an escape: pass over it without decoding.
    i = skipPrintable(s, i);
    if (i == s.size()) break;
    const auto d = utf8::decode(s, i);
    if (d.rune == utf8::kRuneError && d.size == 1) return true;
    if (needsEscape(d.rune) && !(allowNewlineAndTab && (d.rune == '\n' || d.rune == '\t'))) return true;
    i += d.size;
  }
  return false;
}

// What the style of a string hangs on, by byte: one lookup in place of searches of short lists.
enum ByteClass : std::uint8_t {
  kNotPrintable = 1,  // a control character or not ASCII: only the full decision knows its style
  kIndicator = 2,     // may not start a plain scalar
  kWordStart = 4,     // starts one of the words resolvesToOtherType looks for
};
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    if (c < 0x20 || c >= 0x7F) t[c] |= kNotPrintable;
  for (unsigned char c : std::string_view("-?:,[]{}#&*!|>'\"%@`")) t[c] |= kIndicator;
  for (unsigned char c : std::string_view("~nNtTfFyYoO.+-<=")) t[c] |= kWordStart;
  return t;
}();

std::uint8_t classOf(char c) { return kByteClass[static_cast<unsigned char>(c)]; }

// Whether a plain scalar with this text would read as something other than a string (null, a
// boolean of YAML 1.1 or 1.2, a number, an infinity, a timestamp, a merge key). Errs on the side of
// quoting.
bool resolvesToOtherType(std::string_view s) {
  static constexpr std::array<std::string_view, 17> kWords = {
      "~",    "null", "true", "false", "yes", "no",  "on",   "off", "y",
      "n",    ".inf", "+.inf", "-.inf", ".nan", "<<", "=",  ""};
  // Every word is short and starts with a kWordStart byte: other text needs no lower-cased copy.
  if (s.size() <= 5 && (s.empty() || (classOf(s[0]) & kWordStart))) {
    char buffer[5];
    for (std::size_t i = 0; i < s.size(); ++i) buffer[i] = asciiLower(s[i]);
    const std::string_view lower(buffer, s.size());
    for (auto w : kWords)
      if (lower == w) return true;
  }
  if (isAsciiDigit(s[0])) return true;
  if (s.size() >= 2 && (s[0] == '+' || s[0] == '-' || s[0] == '.') && isAsciiDigit(s[1])) return true;
  if (s.size() >= 3 && (s[0] == '+' || s[0] == '-') && s[1] == '.' && isAsciiDigit(s[2])) return true;
  return false;
}

// Whether a plain scalar may start with `head` (the text's first bytes, at least three where it has
// them) and end with `last`.
bool plainEndsAllowed(std::string_view head, char last) {
  if (classOf(head[0]) & kIndicator) return false;
  if (head.front() == ' ' || last == ' ') return false;
  if (head.starts_with("...")) return false;
  return last != ':';
}

// Whether `s` holds ": " or " #", which a plain scalar cannot; `before` is the byte before it (0 for
// none), so that a text read in pieces is judged as a whole.
bool breaksPlain(std::string_view s, char before) {
  if (s.empty()) return false;
  if ((before == ':' && s[0] == ' ') || (before == ' ' && s[0] == '#')) return true;
  // One pass: most text is short.
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if ((s[i] == ':' && s[i + 1] == ' ') || (s[i] == ' ' && s[i + 1] == '#')) return true;
  }
  return false;
}

bool plainAllowed(std::string_view s) { return plainEndsAllowed(s, s.back()) && !breaksPlain(s, 0); }

// The text of a double-quoted scalar between its quotes; `s` may be any part of the string that
// ends at a character boundary.
void appendDoubleQuotedContent(std::string& out, std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Printable ASCII other than the quote and the backslash is written as it is, a run at a time.
    if (const std::size_t run = skipPrintable(s, i, true); run > i) {
      out.append(s, i, run - i);
      i = run;
      continue;
    }
    const auto d = utf8::decode(s, i);
    const char32_t r = (d.rune == utf8::kRuneError && d.size == 1) ? utf8::kRuneError : d.rune;
    switch (r) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0: out += "\\0"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\v': out += "\\v"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case 0x1B: out += "\\e"; break;
      default:
        if (r < 0x20 || r == 0x7F || (r >= 0x80 && r <= 0x9F)) {
          out += "\\x";
          out.push_back(kHex[(r >> 4) & 0xF]);
          out.push_back(kHex[r & 0xF]);
        } else if (r == 0x2028 || r == 0x2029 || r == 0xFEFF || r == 0xFFFE || r == 0xFFFF || r == utf8::kRuneError) {
          out += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(r >> shift) & 0xF]);
        } else {
          out.append(s, i, d.size);
        }
    }
    i += d.size;
  }
}

void appendDoubleQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  appendDoubleQuotedContent(out, s);
  out.push_back('"');
}

void appendSingleQuotedContent(std::string& out, std::string_view s) {
  for (char c : s) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
}

void appendSingleQuoted(std::string& out, std::string_view s) {
  out.push_back('\'');
  appendSingleQuotedContent(out, s);
  out.push_back('\'');
}

enum class Style { Plain, SingleQuoted, DoubleQuoted, Unknown };

// Strings up to this size are judged in one pass; most values and keys are this short.
constexpr std::size_t kQuickBytes = 64;

// The style of a short string of printable ASCII, decided in one pass as appendYamlScalar decides it
// (such a string has no line break, so never takes the literal style); Unknown for other text.
Style quickStyle(std::string_view s) {
  if (s.empty()) return Style::DoubleQuoted;
  if (s.size() > kQuickBytes) return Style::Unknown;
  char before = 0;
  bool broken = false;  // breaksPlain
  for (const char c : s) {
    if (classOf(c) & kNotPrintable) return Style::Unknown;
    broken |= (before == ':' && c == ' ') || (before == ' ' && c == '#');
    before = c;
  }
  if (resolvesToOtherType(s)) return Style::DoubleQuoted;
  return !broken && plainEndsAllowed(s, s.back()) ? Style::Plain : Style::SingleQuoted;
}

void appendInStyle(std::string& out, std::string_view s, Style style) {
  switch (style) {
    case Style::Plain: out.append(s); break;
    case Style::SingleQuoted: appendSingleQuoted(out, s); break;
    default: appendDoubleQuoted(out, s); break;
  }
}

// The style appendYamlScalar chooses for any text.
Style fullStyle(std::string_view s) {
  if (s.empty() || anyNeedsEscape(s, false) || resolvesToOtherType(s)) return Style::DoubleQuoted;
  return plainAllowed(s) ? Style::Plain : Style::SingleQuoted;
}

Style styleOf(std::string_view s) {
  const Style quick = quickStyle(s);
  return quick != Style::Unknown ? quick : fullStyle(s);
}

// yamlScalar, appended to `out`.
void appendYamlScalar(std::string& out, std::string_view s) { appendInStyle(out, s, styleOf(s)); }

// Whether a string with line breaks can be written as a literal block scalar.
bool literalAllowed(std::string_view s) {
  if (s.find('\n') == std::string_view::npos) return false;
  if (anyNeedsEscape(s, true)) return false;
  return s.find_first_not_of(" \n") != std::string_view::npos;
}

// What the style of a string hangs on, gathered from its pieces in order (each ending at a character
// boundary) without holding the string: every test appendYamlScalar and literalAllowed make.
struct StringFacts {
  std::size_t size = 0;
  std::string head;  // the first bytes: as many as resolvesToOtherType and plainEndsAllowed read, and one more
  char last = 0;
  std::size_t trailingNewlines = 0;
  bool newline = false;
  bool notBlank = false;      // holds a character other than a space or a line break
  bool escape = false;        // anyNeedsEscape(s, false)
  bool escapeInBlock = false;  // anyNeedsEscape(s, true)
  bool plainBroken = false;  // breaksPlain

  void add(std::string_view piece) {
    if (piece.empty()) return;
    if (head.size() < 6) head.append(piece.substr(0, 6 - head.size()));
    if (!plainBroken) plainBroken = breaksPlain(piece, last);
    if (!newline) newline = piece.find('\n') != std::string_view::npos;
    if (!notBlank) notBlank = piece.find_first_not_of(" \n") != std::string_view::npos;
    if (!escapeInBlock) escapeInBlock = anyNeedsEscape(piece, true);
    if (!escape) escape = escapeInBlock || anyNeedsEscape(piece, false);
    const std::size_t text = piece.find_last_not_of('\n');
    trailingNewlines = text == std::string_view::npos ? trailingNewlines + piece.size() : piece.size() - 1 - text;
    last = piece.back();
    size += piece.size();
  }

  // Once a character that needs an escape in every style is seen, the string is double-quoted
  // whatever follows.
  bool settled() const { return escapeInBlock; }
  // As literalAllowed decides for the whole string.
  bool literal() const { return newline && !escapeInBlock && notBlank; }
  // As appendYamlScalar decides.
  bool doubleQuoted() const { return size == 0 || escape || resolvesToOtherType(head); }
  bool plain() const { return plainEndsAllowed(head, last) && !plainBroken; }
};

// Text goes to the sink in pieces of a quarter megabyte: few calls into the stream, and a buffer
// small enough to stay in the cache and add little to the memory a large answer takes.
constexpr std::size_t kYamlFlushBytes = std::size_t{256} << 10;

// How the members of a mapping with these keys (in document order) are written: which members, in
// what order, and their keys as written. Records of a list almost always repeat their keys, so the
// sort is done once for them.
struct KeyOrder {
  std::string keys;                 // the keys in document order, one after another
  std::vector<std::uint32_t> ends;  // where each of them ends in `keys`
  std::vector<std::uint32_t> order;  // the members written, by their index in the document
  std::string written;              // their keys as written (yamlScalar), one after another
  std::vector<std::uint32_t> writtenEnds;
};

// Mappings with more members or longer keys are sorted each time: the cache stays small.
constexpr std::size_t kKeyOrderMembers = 64;
constexpr std::size_t kKeyOrderBytes = 4096;
constexpr std::size_t kKeyOrderSlots = 64;

}  // namespace

class YamlEmitter {
 public:
  explicit YamlEmitter(std::string& out, OutStream* sink = nullptr, const Palette* palette = nullptr)
      : out_(out), sink_(sink), palette_(palette) {}

  // Sends the buffered text to the sink, if there is one; false once the sink failed.
  bool flush() {
    if (!sink_) return true;
    if (!out_.empty()) {
      sink_->write(out_);
      out_.clear();
    }
    return static_cast<bool>(*sink_);
  }

  // One item of a top-level sequence, as document() writes each element of an array.
  void sequenceItem(const rapidjson::Value& item) {
    out_ += "- ";
    value(item, 0, true);
    drain();
  }

  // The parts of a top-level mapping written member by member (YamlMappingWriter).
  void memberKey(std::string_view key) {
    keyPart(key, 0);
    maybeFlush();
  }
  void memberValue(const rapidjson::Value& v) {
    value(v, 0, false);
    drain();
  }
  // A member's value that is a string, from its JSON literal: read once in pieces to choose its
  // style as value() would from the decoded string, then again to write it a piece at a time.
  void memberStringLiteral(std::string_view literal, std::size_t pieceBytes) {
    out_.push_back(' ');
    std::string piece;
    StringFacts facts;
    for (JsonStringPieces pieces(literal, pieceBytes); !facts.settled() && pieces.next(piece);) facts.add(piece);
    JsonStringPieces pieces(literal, pieceBytes);
    if (facts.literal()) {
      literalHeader(facts.head.front() == ' ' || facts.head.front() == '\n', facts.trailingNewlines);
      bool lineOpen = false;
      while (pieces.next(piece)) {
        lineOpen = literalLines(piece, 0, lineOpen);
        maybeFlush();
      }
      if (lineOpen) {
        if (palette_) [[unlikely]] out_ += palette_->Reset;
        out_.push_back('\n');
      }
      maybeFlush();
      return;
    }
    if (palette_) [[unlikely]] out_ += palette_->String;
    const bool doubleQuoted = facts.doubleQuoted();
    const bool plain = !doubleQuoted && facts.plain();
    if (!plain) out_.push_back(doubleQuoted ? '"' : '\'');
    while (pieces.next(piece)) {
      if (doubleQuoted) appendDoubleQuotedContent(out_, piece);
      else if (plain) out_.append(piece);
      else appendSingleQuotedContent(out_, piece);
      maybeFlush();
    }
    if (!plain) out_.push_back(doubleQuoted ? '"' : '\'');
    if (palette_) [[unlikely]] out_ += palette_->Reset;
    out_.push_back('\n');
    maybeFlush();
  }

  void memberSequence(bool empty) { out_ += empty ? " []\n" : "\n"; }
  void memberSequenceItem(const rapidjson::Value& item) {
    spaces(2);
    out_ += "- ";
    value(item, 2, true);
    drain();
  }

  void document(const rapidjson::Value& v) {
    if (v.IsObject() && v.MemberCount() > 0) {
      mapping(v, 0, false);
    } else if (v.IsArray() && !v.Empty()) {
      sequence(v, 0, false);
    } else if (v.IsString() && literalAllowed(stringOf(v)) && !needsIndicator(stringOf(v))) {
      literal(stringOf(v), 0, false);
    } else {
      scalarLine(v);
    }
    drain();
  }

 private:
  // A mapping or sequence being written, with its next entry: an explicit stack, so that a value
  // nested as deep as its sender chose needs no deeper call stack.
  struct Open {
    const rapidjson::Value* container;
    std::size_t members = 0;  // a mapping's members start here in members_, in writing order
    std::size_t keys = 0;     // and their written keys here in keys_
    std::size_t count = 0;    // how many entries
    std::size_t next = 0;
    int indent = 0;
    bool firstInline = false;
    bool writtenKeys = false;  // whether its entries carry their keys as written
  };
  // A member of an open mapping, with its key as written when the mapping's keys were kept.
  struct Entry {
    const rapidjson::Value::Member* member;
    std::size_t keyBegin;
    std::size_t keyEnd;
  };

  static bool needsIndicator(std::string_view s) { return s.front() == ' ' || s.front() == '\n'; }

  void spaces(int n) { out_.append(static_cast<std::size_t>(n), ' '); }

  // A scalar or an empty collection followed by a line break.
  void scalarLine(const rapidjson::Value& v) {
    if (palette_) [[unlikely]] {
      paintedScalar(v);
      return;
    }
    scalarText(v);
    out_.push_back('\n');
    maybeFlush();
  }

  void maybeFlush() {
    if (sink_ && out_.size() >= kYamlFlushBytes) flush();
  }

  // The text of a scalar or an empty collection, without colour or line break.
  void scalarText(const rapidjson::Value& v) {
    switch (v.GetType()) {
      case rapidjson::kNullType: out_ += "null"; break;
      case rapidjson::kFalseType: out_ += "false"; break;
      case rapidjson::kTrueType: out_ += "true"; break;
      case rapidjson::kNumberType: out_ += formatShortestG(v.GetDouble()); break;
      case rapidjson::kStringType: appendYamlScalar(out_, stringOf(v)); break;
      case rapidjson::kObjectType: out_ += "{}"; break;
      case rapidjson::kArrayType: out_ += "[]"; break;
    }
  }

  // scalarLine in the palette's colours (empty collections stay plain).
  void paintedScalar(const rapidjson::Value& v) {
    const bool collection = v.IsObject() || v.IsArray();
    if (!collection) out_ += v.IsString() ? palette_->String : v.IsNumber() ? palette_->Number : palette_->Literal;
    scalarText(v);
    if (!collection) out_ += palette_->Reset;
    out_.push_back('\n');
    maybeFlush();
  }

  // A literal block scalar whose header goes at the cursor; the content lines are indented by
  // `indent` + 2 (the indentation indicator, when needed, is relative to `indent`).
  void literal(std::string_view s, int indent, bool withIndicator) {
    std::size_t trailing = 0;
    while (trailing < s.size() && s[s.size() - 1 - trailing] == '\n') ++trailing;
    literalHeader(withIndicator, trailing);
    if (literalLines(s, indent, false)) {
      if (palette_) [[unlikely]] out_ += palette_->Reset;
      out_.push_back('\n');
    }
    maybeFlush();
  }

  // The header line of a literal block scalar whose text ends in `trailing` line breaks.
  void literalHeader(bool withIndicator, std::size_t trailing) {
    out_.push_back('|');
    if (withIndicator) out_.push_back('2');
    if (trailing == 0) out_.push_back('-');
    if (trailing > 1) out_.push_back('+');
    out_.push_back('\n');
  }

  // The content lines of a literal block scalar for `s`, a part of its text that follows a line
  // break when `lineOpen` is false; returns whether its last line is still open (the caller ends it
  // when the text ends).
  bool literalLines(std::string_view s, int indent, bool lineOpen) {
    std::size_t start = 0;
    while (start < s.size()) {
      const std::size_t nl = s.find('\n', start);
      const std::size_t end = nl == std::string_view::npos ? s.size() : nl;
      if (end > start) {
        if (!lineOpen) {
          spaces(indent + 2);
          if (palette_) [[unlikely]] out_ += palette_->String;
          lineOpen = true;
        }
        out_.append(s, start, end - start);
      }
      if (nl == std::string_view::npos) break;
      if (lineOpen && palette_) [[unlikely]] out_ += palette_->Reset;
      lineOpen = false;
      out_.push_back('\n');
      start = nl + 1;
    }
    return lineOpen;
  }

  // The value part after "key:" or "- ". `afterDash` tells whether the cursor follows "- " (then
  // nested collections start on the same line) or follows "key:".
  void value(const rapidjson::Value& v, int indent, bool afterDash) {
    const bool emptyCollection = (v.IsObject() && v.MemberCount() == 0) || (v.IsArray() && v.Empty());
    if (v.IsObject() && !emptyCollection) {
      if (afterDash) {
        mapping(v, indent + 2, true);
      } else {
        out_.push_back('\n');
        mapping(v, indent + 2, false);
      }
      return;
    }
    if (v.IsArray() && !emptyCollection) {
      if (afterDash) {
        sequence(v, indent + 2, true);
      } else {
        out_.push_back('\n');
        sequence(v, indent + 2, false);
      }
      return;
    }
    if (!afterDash) out_.push_back(' ');
    if (v.IsString()) {
      stringLine(stringOf(v), indent);
      return;
    }
    scalarLine(v);
  }

  // A string value and its line break (or its literal block), as scalarLine or literal writes it.
  void stringLine(std::string_view s, int indent) {
    Style style = quickStyle(s);
    if (style == Style::Unknown) {
      if (literalAllowed(s)) {
        literal(s, indent, needsIndicator(s));
        return;
      }
      style = fullStyle(s);
    }
    if (palette_) [[unlikely]] out_ += palette_->String;
    appendInStyle(out_, s, style);
    if (palette_) [[unlikely]] out_ += palette_->Reset;
    out_.push_back('\n');
    maybeFlush();
  }

  void mapping(const rapidjson::Value& obj, int indent, bool firstInline) {
    // The members of every open mapping share one buffer, and their written keys another, so a
    // mapping costs no allocation.
    const std::size_t base = members_.size();
    const std::size_t keysBase = keys_.size();
    const std::size_t n = obj.MemberCount();
    KeyOrder* order = n >= 2 && n <= kKeyOrderMembers ? &orders_[slotOf(obj)] : nullptr;
    if (order && sameKeys(obj, *order)) {
      const auto* member = &*obj.MemberBegin();
      std::uint32_t start = 0;
      for (std::size_t i = 0; i < order->order.size(); ++i) {
        const std::uint32_t end = order->writtenEnds[i];
        members_.push_back(Entry{&member[order->order[i]], keysBase + start, keysBase + end});
        start = end;
      }
      keys_.append(order->written);
    } else {
      sorted_.clear();
      appendSortedMembers(obj, sorted_);
      naturalSort(sorted_);
      if (order && !remember(obj, *order)) order = nullptr;
      for (const auto* m : sorted_) {
        if (!order) {
          members_.push_back(Entry{m, 0, 0});
          continue;
        }
        // The keys are written here once, kept for the mappings that repeat them.
        const std::size_t start = keys_.size();
        appendYamlScalar(keys_, stringOf(m->name));
        members_.push_back(Entry{m, start, keys_.size()});
        order->order.push_back(static_cast<std::uint32_t>(m - &*obj.MemberBegin()));
        order->written.append(keys_, start, keys_.size() - start);
        order->writtenEnds.push_back(static_cast<std::uint32_t>(order->written.size()));
      }
    }
    open_.push_back(Open{&obj, base, keysBase, members_.size() - base, 0, indent, firstInline, order != nullptr});
  }

  // Stable natural order of members already in byte order.
  static void naturalSort(std::vector<const rapidjson::Value::Member*>& members) {
    const auto first = members.begin();
    const std::size_t n = members.size();
    auto less = [](const auto* a, const auto* b) { return naturalLess(stringOf(a->name), stringOf(b->name)); };
    if (n <= 16) {
      for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i; j > 0 && less(first[j], first[j - 1]); --j) std::swap(first[j], first[j - 1]);
    } else {
      // Most keys come in natural order already once in byte order.
      if (!std::is_sorted(first, members.end(), less)) std::stable_sort(first, members.end(), less);
    }
  }

  // The cache slot for a mapping's keys, chosen by their count and the edges of its first and last
  // key; sameKeys tells whether the slot holds them.
  static std::size_t slotOf(const rapidjson::Value& obj) {
    const std::string_view first = stringOf(obj.MemberBegin()->name);
    const std::string_view last = stringOf((obj.MemberEnd() - 1)->name);
    std::size_t h = obj.MemberCount();
    for (const std::string_view k : {first, last}) {
      h = h * 131 + k.size();
      if (!k.empty()) h = h * 131 + static_cast<unsigned char>(k.front()) * 7 + static_cast<unsigned char>(k.back());
    }
    return (h ^ (h >> 6)) % kKeyOrderSlots;
  }

  static bool sameKeys(const rapidjson::Value& obj, const KeyOrder& order) {
    if (order.ends.size() != obj.MemberCount()) return false;
    std::uint32_t start = 0;
    const auto* member = &*obj.MemberBegin();
    for (std::size_t i = 0; i < order.ends.size(); ++i) {
      const std::string_view name = stringOf(member[i].name);
      const std::uint32_t end = order.ends[i];
      if (name.size() != end - start || std::memcmp(name.data(), order.keys.data() + start, name.size()) != 0) return false;
      start = end;
    }
    return true;
  }

  // Starts recording the order of a mapping with these keys into `order`; false (and `order` left
  // empty) when its keys are too long to keep.
  static bool remember(const rapidjson::Value& obj, KeyOrder& order) {
    order.keys.clear();
    order.ends.clear();
    order.order.clear();
    order.written.clear();
    order.writtenEnds.clear();
    for (auto it = obj.MemberBegin(); it != obj.MemberEnd(); ++it) {
      const std::string_view name = stringOf(it->name);
      if (order.keys.size() + name.size() > kKeyOrderBytes) {
        order.keys.clear();
        order.ends.clear();
        return false;
      }
      order.keys.append(name);
      order.ends.push_back(static_cast<std::uint32_t>(order.keys.size()));
    }
    return true;
  }

  void sequence(const rapidjson::Value& arr, int indent, bool firstInline) {
    open_.push_back(Open{&arr, 0, 0, arr.Size(), 0, indent, firstInline, false});
  }

  // Writes the entries of the open mappings and sequences, innermost first, until none is open.
  void drain() {
    while (!open_.empty()) {
      Open& top = open_.back();
      const bool isMapping = top.container->IsObject();
      if (top.next == top.count) {
        if (isMapping) {
          members_.resize(top.members);
          keys_.resize(top.keys);
        }
        open_.pop_back();
        continue;
      }
      if (top.next > 0 || !top.firstInline) spaces(top.indent);
      const int indent = top.indent;
      if (!isMapping) {
        out_ += "- ";
        value((*top.container)[static_cast<rapidjson::SizeType>(top.next++)], indent, true);  // may open a collection: `top` is stale after
        continue;
      }
      const Entry& e = members_[top.members + top.next++];
      const auto* m = e.member;
      if (top.writtenKeys) writtenKeyPart(std::string_view(keys_).substr(e.keyBegin, e.keyEnd - e.keyBegin), indent);
      else keyPart(stringOf(m->name), indent);
      value(m->value, indent, false);
    }
  }

  // A mapping key and its colon, at the cursor.
  void keyPart(std::string_view name, int indent) {
    const std::size_t keyAt = out_.size();
    if (palette_) [[unlikely]] out_ += palette_->Key;
    const std::size_t textAt = out_.size();
    appendYamlScalar(out_, name);
    keyEnd(keyAt, out_.size() - textAt, indent);
  }

  // The same for a key already written as a scalar.
  void writtenKeyPart(std::string_view text, int indent) {
    const std::size_t keyAt = out_.size();
    if (palette_) [[unlikely]] out_ += palette_->Key;
    out_.append(text);
    keyEnd(keyAt, text.size(), indent);
  }

  // After the key's text (starting at `keyAt` with its colour, `keySize` bytes without it).
  void keyEnd(std::size_t keyAt, std::size_t keySize, int indent) {
    if (palette_) [[unlikely]] out_ += palette_->Reset;
    if (keySize > 1000) {
      // Implicit keys are limited in length; long ones use the explicit form.
      out_.insert(keyAt, "? ");
      out_.push_back('\n');
      spaces(indent);
    }
    out_.push_back(':');
  }

  std::string& out_;
  OutStream* sink_;
  const Palette* palette_;
  std::vector<Open> open_;
  std::vector<Entry> members_;
  std::string keys_;
  std::vector<const rapidjson::Value::Member*> sorted_;  // a mapping's members while they are sorted
  std::array<KeyOrder, kKeyOrderSlots> orders_;
};

std::string yamlScalar(std::string_view s) {
  std::string out;
  appendYamlScalar(out, s);
  return out;
}

void appendYAML(std::string& out, const rapidjson::Value& v) {
  YamlEmitter(out).document(v);
}

YamlSequenceWriter::YamlSequenceWriter(OutStream& out, const Palette* palette)
    : emitter_(std::make_unique<YamlEmitter>(buffer_, &out, palette)) {}

YamlSequenceWriter::~YamlSequenceWriter() = default;

void YamlSequenceWriter::item(const rapidjson::Value& v) {
  if (empty_) buffer_.reserve(kYamlFlushBytes + (kYamlFlushBytes >> 2));
  empty_ = false;
  emitter_->sequenceItem(v);
}

bool YamlSequenceWriter::finish() {
  if (empty_) emitter_->document(rapidjson::Value(rapidjson::kArrayType));
  return emitter_->flush();
}

YamlMappingWriter::YamlMappingWriter(OutStream& out, const Palette* palette)
    : emitter_(std::make_unique<YamlEmitter>(buffer_, &out, palette)) {}

YamlMappingWriter::~YamlMappingWriter() = default;

void YamlMappingWriter::key(std::string_view k) {
  if (buffer_.capacity() < kYamlFlushBytes) buffer_.reserve(kYamlFlushBytes + (kYamlFlushBytes >> 2));
  emitter_->memberKey(k);
}

void YamlMappingWriter::value(const rapidjson::Value& v) { emitter_->memberValue(v); }

void YamlMappingWriter::stringLiteral(std::string_view literal, std::size_t pieceBytes) {
  emitter_->memberStringLiteral(literal, pieceBytes);
}

void YamlMappingWriter::beginSequence(bool empty) { emitter_->memberSequence(empty); }

void YamlMappingWriter::item(const rapidjson::Value& v) { emitter_->memberSequenceItem(v); }

bool YamlMappingWriter::finish() { return emitter_->flush(); }

bool writeYAML(OutStream& out, const rapidjson::Value& v, const Palette* palette) {
  std::string buffer;
  YamlEmitter emitter(buffer, &out, palette);
  emitter.document(v);
  return emitter.flush();
}

}  // namespace ferno
