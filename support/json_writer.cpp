/*
 * Builds JSON text step by step, from calls that give each key and value, from an embedded JSON
 * text or from a decoded value tree. The text gathers in one buffer, which goes to the stream
 * whenever it passes a threshold, or waits there to be taken when there is no stream. A stack of
 * open containers decides commas, line breaks and indentation, so calls must nest as the document
 * does. Uncoloured trees skip that stack and fill the buffer directly; coloured ones use the
 * ordinary calls. Writing calls report no stream failure; the last flush, which sends the rest,
 * does.
 */
#include "support/json_writer.h"

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include "support/json_string_pieces.h"
#include "support/json_value.h"
#include "support/number_format.h"
#include "support/out_stream.h"
#include "support/utf8.h"

namespace ferno {
namespace {

// Text goes to the sink in pieces of a quarter megabyte: few calls into the stream, and a buffer
// small enough to stay in the cache and add little to the memory a large answer takes.
constexpr std::size_t kFlushThreshold = std::size_t{256} << 10;
constexpr char kHex[] = "0123456789abcdef";
// Indentation is appended from here, a run of spaces at a time.
constexpr char kSpaces[] = "                                                                "
                           "                                                                ";

// What appendJSONString does with each byte: 0 copies it, 1 escapes it, 2 starts a multi-byte
// sequence to be checked.
constexpr std::array<unsigned char, 256> kByteClass = [] {
  std::array<unsigned char, 256> table{};
  for (unsigned c = 0; c < 0x20; ++c) table[c] = 1;
  for (unsigned char c : {'"', '\\', '<', '>', '&'}) table[c] = 1;
  // Every byte of a multi-byte character is 0x80 or above, so a scan stops at the lead byte and
  // the decoder sees the sequence from its start.
  for (unsigned c = 0x80; c < 256; ++c) table[c] = 2;
  return table;
}();

// Past the bytes from `i` that appendJSONString copies as they are.
std::size_t skipCopied(std::string_view s, std::size_t i) {
  const std::size_t n = s.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time; signed, the bytes from 0x80 compare below the space too.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i amp = _mm_set1_epi8('&');
  // The subtraction is unsigned and cannot wrap, because i never passes n. A block is loaded only
  // when all its sixteen bytes lie inside the text; the table loop below takes the shorter rest.
  while (n - i >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash))),
        _mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_or_si128(_mm_cmpeq_epi8(v, greater), _mm_cmpeq_epi8(v, amp))));
    const int mask = _mm_movemask_epi8(hit);
    // Bit k of the mask stands for byte k of the block, so the lowest set bit is the first byte
    // that needs attention. A block starting with abc" has bit 3 as its lowest and gives i + 3.
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    i += 16;
  }
#endif
  while (i < n && kByteClass[static_cast<unsigned char>(s[i])] == 0) ++i;
  return i;
}

void appendUnicodeEscape(std::string& out, unsigned v) {
  out += "\\u";
  out.push_back(kHex[(v >> 12) & 0xF]);
  out.push_back(kHex[(v >> 8) & 0xF]);
  out.push_back(kHex[(v >> 4) & 0xF]);
  out.push_back(kHex[v & 0xF]);
}

}  // namespace

void appendJSONString(std::string& out, std::string_view s) {
  out.push_back('"');
  appendJSONStringContent(out, s);
  out.push_back('"');
}

void appendJSONStringContent(std::string& out, std::string_view s) {
  // Bytes are not copied one at a time: [start, i) is text passed over but not yet written, and it
  // has to be appended before any escape goes out, or the order would be lost.
  std::size_t start = 0;  // start of the pending run of bytes written as they are
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    // Most text needs no escape: pass over it in a tight loop.
    i = skipCopied(s, i);
    if (i == n) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.append(s, start, i - start);
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: appendUnicodeEscape(out, c); break;  // other controls and < > &
      }
      // The escape replaces the byte, so the next run begins after it.
      start = ++i;
      continue;
    }
    const auto d = utf8::decode(s, i);
    if (d.rune == utf8::kRuneError && d.size == 1) {
      out.append(s, start, i - start);
      out += "\\ufffd";
      start = ++i;
      continue;
    }
    if (d.rune == 0x2028 || d.rune == 0x2029) {
      out.append(s, start, i - start);
      appendUnicodeEscape(out, d.rune);
      i += d.size;
      start = i;
      continue;
    }
    // A valid character joins the pending run and is copied with it later.
    i += d.size;
  }
  // Writes the run left at the end; for an empty text, or one that ends in an escape, it is empty.
  out.append(s, start, s.size() - start);
}

JsonWriter::JsonWriter(JsonStyle style) : style_(style) {}

JsonWriter::JsonWriter(JsonStyle style, OutStream& sink) : style_(style), sink_(&sink) {
  // The size is tested after text has been appended, so the buffer runs past the threshold. A
  // quarter on top (320 KiB in all) absorbs the usual overrun without growing, and clearing after
  // a flush keeps the capacity.
  out_.reserve(kFlushThreshold + (kFlushThreshold >> 2));
}

void JsonWriter::indent() {
  if (style_ != JsonStyle::Indented) return;
  out_.push_back('\n');
  // The depth is the number of open containers, so callers must push or pop before or after this
  // call according to the level they want.
  out_.append(2 * stack_.size(), ' ');
}

// Writes what separates a value from the one before it. In an array that is a comma, except before
// the first element, and a line break; at top level and after a key there is nothing to add.
void JsonWriter::beforeValue() {
  if (stack_.empty()) return;
  Frame& top = stack_.back();
  if (top.isObject) {
    afterKey_ = false;  // the key already wrote the separators
    return;
  }
  if (!top.empty) out_.push_back(',');
  top.empty = false;
  indent();
}

void JsonWriter::open(char c, bool isObject) {
  // Must come before the push: the comma and indentation of the bracket belong to the enclosing
  // container, not to the one being opened.
  beforeValue();
  out_.push_back(c);
  stack_.push_back(Frame{isObject, true});
}

void JsonWriter::close(char c) {
  if (stack_.empty()) return;
  const bool empty = stack_.back().empty;
  // Popping before indenting puts the closing bracket at the level of the line that opened the
  // container. An empty container gets no line break, which gives {} or [].
  stack_.pop_back();
  if (!empty) indent();
  out_.push_back(c);
  maybeFlush();
}

void JsonWriter::maybeFlush() {
  if (sink_ && out_.size() >= kFlushThreshold) flush();
}

bool JsonWriter::flush() {
  if (!sink_) return true;
  if (!out_.empty()) {
    sink_->write(out_);
    out_.clear();
  }
  // Reports the state of the stream, so a failure in an earlier automatic flush still shows here
  // if the stream keeps its failed state.
  return static_cast<bool>(*sink_);
}

std::string JsonWriter::take() {
  std::string s = std::move(out_);
  // A moved-from string has unspecified content, so it is cleared before the writer is used again.
  out_.clear();
  return s;
}

JsonWriter& JsonWriter::beginObject() {
  open('{', true);
  return *this;
}
JsonWriter& JsonWriter::endObject() {
  close('}');
  return *this;
}
JsonWriter& JsonWriter::beginArray() {
  open('[', false);
  return *this;
}
JsonWriter& JsonWriter::endArray() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
  if (!stack_.empty()) {
    Frame& top = stack_.back();
    if (!top.empty) out_.push_back(',');
    // Marks the object as non-empty, which the next key needs for its comma and close() for its
    // line break.
    top.empty = false;
    indent();
  }
  paintString(&Palette::Key, k);
  out_ += style_ == JsonStyle::Indented ? ": " : ":";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view s) {
  beforeValue();
  paintString(&Palette::String, s);
  maybeFlush();
  return *this;
}

JsonWriter& JsonWriter::stringLiteral(std::string_view literal) {
  beforeValue();
  // Colour and quotes are written once around the whole string, not around each piece.
  if (palette_) [[unlikely]] out_ += palette_->String;
  out_.push_back('"');
  // The value is decoded a piece at a time and written as string() writes it, so that a string of
  // many megabytes is never held decoded or written whole.
  JsonStringPieces pieces(literal);
  while (pieces.next(piece_)) {
    // Each piece is escaped on its own, so a multi-byte character has to arrive whole within one
    // piece.
    appendJSONStringContent(out_, piece_);
    maybeFlush();
  }
  out_.push_back('"');
  if (palette_) [[unlikely]] out_ += palette_->Reset;
  maybeFlush();
  return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t v) {
  beforeValue();
  paint(&Palette::Number, std::to_string(v));
  return *this;
}

JsonWriter& JsonWriter::unsignedInteger(std::uint64_t v) {
  beforeValue();
  paint(&Palette::Number, std::to_string(v));
  return *this;
}

JsonWriter& JsonWriter::number(double v) {
  beforeValue();
  paint(&Palette::Number, formatJSONNumber(v));
  return *this;
}

JsonWriter& JsonWriter::numberLiteral(std::string_view literal) {
  beforeValue();
  // The literal goes out unchecked and unchanged, so 1.50 keeps its trailing zero.
  paint(&Palette::Number, literal);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool v) {
  beforeValue();
  paint(&Palette::Literal, v ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::null() {
  beforeValue();
  paint(&Palette::Literal, "null");
  return *this;
}

// The pointer to member picks which palette entry comes before the text; Reset follows, so the
// colour does not run on into commas and brackets.
void JsonWriter::paint(std::string_view Palette::*colour, std::string_view text) {
  if (palette_) [[unlikely]] out_ += palette_->*colour;
  out_ += text;
  if (palette_) [[unlikely]] out_ += palette_->Reset;
}

void JsonWriter::paintString(std::string_view Palette::*colour, std::string_view s) {
  if (palette_) [[unlikely]] out_ += palette_->*colour;
  appendJSONString(out_, s);
  if (palette_) [[unlikely]] out_ += palette_->Reset;
}

JsonWriter& JsonWriter::newline() {
  out_.push_back('\n');
  maybeFlush();
  return *this;
}

namespace {

// Re-emits SAX events of an embedded JSON text into a writer, number literals unchanged.
struct RawEmitter : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RawEmitter> {
  JsonWriter& w;
  explicit RawEmitter(JsonWriter& writer) : w(writer) {}
  bool Null() { w.null(); return true; }
  bool Bool(bool b) { w.boolean(b); return true; }
  // The reader calls this in place of the typed number events because numbers are parsed as
  // strings; that keeps the digits as they were written.
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    w.numberLiteral(std::string_view(s, n));
    return true;
  }
  bool String(const char* s, rapidjson::SizeType n, bool) { w.string(std::string_view(s, n)); return true; }
  bool Key(const char* s, rapidjson::SizeType n, bool) { w.key(std::string_view(s, n)); return true; }
  bool StartObject() { w.beginObject(); return true; }
  // The member count is not needed, as the writer tracks on its own stack whether the container is
  // empty.
  bool EndObject(rapidjson::SizeType) { w.endObject(); return true; }
  bool StartArray() { w.beginArray(); return true; }
  bool EndArray(rapidjson::SizeType) { w.endArray(); return true; }
};

// Iterative parsing keeps open levels on the reader's own stack, so deep nesting does not deepen
// the call stack.
constexpr unsigned kRawFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;

}  // namespace

// Parses the text twice: first into a handler that ignores everything, then into the writer. Text
// already sent to a stream cannot be taken back, so nothing may be written until the whole input
// has passed.
Status JsonWriter::raw(std::string_view json) {
  {
    rapidjson::Reader check;
    rapidjson::BaseReaderHandler<> ignore;
    rapidjson::MemoryStream ms(json.data(), json.size());
    // A NUL byte ends the reader's input early; the decoder refuses what lies after it.
    if (!check.Parse<kRawFlags>(ms, ignore) || ms.Tell() != json.size()) {
      // Reuse the decoder's wording for the failure.
      auto decoded = decodeJSON(json);
      if (!decoded) return fail(decoded.error());
      return fail("invalid JSON");
    }
  }
  rapidjson::Reader reader;
  RawEmitter emitter(*this);
  rapidjson::MemoryStream ms(json.data(), json.size());
  // The result needs no test: the same text has just parsed with the same flags, and the emitter's
  // handlers all return true.
  reader.Parse<kRawFlags>(ms, emitter);
  maybeFlush();
  return {};
}

// The same walk as genericValue without colour, each step written straight into the buffer.
void JsonWriter::plainValue(const rapidjson::Value& root, JsonNumbers numbers) {
  const bool indented = style_ == JsonStyle::Indented;
  // This walk does not push onto stack_, so the depth is the containers open before it plus its
  // own. For an array given as a member of one open object, base is 1: its elements are indented
  // by four spaces and its closing bracket by two.
  const std::size_t base = stack_.size();
  auto lineBreak = [&](std::size_t depth) {
    if (!indented) return;
    out_.push_back('\n');
    for (std::size_t left = 2 * depth; left > 0;) {
      // The array's size counts the closing NUL, which must not be written. Deep levels take
      // several turns of the loop.
      const std::size_t n = std::min(left, sizeof kSpaces - 1);
      out_.append(kSpaces, n);
      left -= n;
    }
  };
  beforeValue();
  open_.clear();
  sorted_.clear();
  const rapidjson::Value* v = &root;
  // Each turn writes the value v, or just the opening bracket of a non-empty container; the inner
  // loop then chooses the next v or ends the walk.
  for (;;) {
    switch (v->GetType()) {
      case rapidjson::kNullType: out_.append("null", 4); break;
      case rapidjson::kFalseType: out_.append("false", 5); break;
      case rapidjson::kTrueType: out_.append("true", 4); break;
      case rapidjson::kStringType:
        appendJSONString(out_, stringOf(*v));
        maybeFlush();
        break;
      case rapidjson::kNumberType:
        // The signed test comes first and covers integers up to 2^63-1; the unsigned one catches
        // those above. 18446744073709551615 fails the first, passes the second and keeps all its
        // digits.
        if (numbers == JsonNumbers::KeepIntegers && v->IsInt64()) {
          out_ += std::to_string(v->GetInt64());
        } else if (numbers == JsonNumbers::KeepIntegers && v->IsUint64()) {
          out_ += std::to_string(v->GetUint64());
        } else {
          out_ += formatJSONNumber(v->GetDouble());
        }
        break;
      case rapidjson::kObjectType: {
        // Members of a nested object are stacked after its parent's. If the parent holds 0 to 2
        // and the child adds two, the child starts at 3, and closing it cuts the list back to 3.
        const std::size_t first = sorted_.size();
        appendSortedMembers(*v, sorted_);
        if (sorted_.size() == first) {
          out_.append("{}", 2);
        } else {
          out_.push_back('{');
          open_.push_back(Open{v, first, sorted_.size() - first, 0});
        }
        break;
      }
      case rapidjson::kArrayType:
        if (v->Empty()) {
          out_.append("[]", 2);
        } else {
          out_.push_back('[');
          open_.push_back(Open{v, 0, v->Size(), 0});
        }
        break;
    }
    // The next value, after closing the containers that have ended.
    for (;;) {
      if (open_.empty()) return;
      Open& top = open_.back();
      if (top.next == top.count) {
        // Read before pop_back, which ends the life of the entry that top refers to.
        const bool object = top.container->IsObject();
        if (object) sorted_.resize(top.members);
        open_.pop_back();
        lineBreak(base + open_.size());
        out_.push_back(object ? '}' : ']');
        maybeFlush();
        // The parent may have ended too: after the 1 in [[1]], both arrays close here before the
        // walk returns.
        continue;
      }
      if (top.next > 0) out_.push_back(',');
      lineBreak(base + open_.size());
      if (top.container->IsObject()) {
        // The index moves on before the child is visited, so the walk resumes at the next sibling.
        // The pointer leads into the document, not into sorted_, and stays good when that list
        // grows.
        const auto* m = sorted_[top.members + top.next++];
        appendJSONString(out_, stringOf(m->name));
        if (indented) out_.append(": ", 2);
        else out_.push_back(':');
        v = &m->value;
      } else {
        v = &(*top.container)[static_cast<rapidjson::SizeType>(top.next++)];
      }
      break;
    }
  }
}

void JsonWriter::genericValue(const rapidjson::Value& root, JsonNumbers numbers) {
  if (!palette_) {
    plainValue(root, numbers);
    return;
  }
  // Colour is applied by the ordinary calls, so this path goes through them and keeps stack_ up to
  // date. Containers come a second time when they end, and only then is the closing bracket
  // written.
  SortedWalk walk(root);
  for (SortedWalk::Step step; walk.next(step);) {
    const rapidjson::Value& v = *step.value;
    if (step.close) {
      if (v.IsObject()) endObject();
      else endArray();
      continue;
    }
    if (step.name) key(stringOf(*step.name));
    switch (v.GetType()) {
      case rapidjson::kNullType: null(); break;
      case rapidjson::kFalseType: boolean(false); break;
      case rapidjson::kTrueType: boolean(true); break;
      case rapidjson::kStringType: string(stringOf(v)); break;
      case rapidjson::kNumberType:
        if (numbers == JsonNumbers::KeepIntegers && v.IsInt64()) {
          integer(v.GetInt64());
        } else if (numbers == JsonNumbers::KeepIntegers && v.IsUint64()) {
          unsignedInteger(v.GetUint64());
        } else {
          number(v.GetDouble());
        }
        break;
      case rapidjson::kObjectType: beginObject(); break;
      case rapidjson::kArrayType: beginArray(); break;
    }
  }
}

JsonWriter& JsonWriter::value(const rapidjson::Value& v, JsonNumbers numbers) {
  genericValue(v, numbers);
  // Scalars do not flush on their own: a long list of numbers would otherwise pile up whole.
  maybeFlush();
  return *this;
}

std::string toJSON(const rapidjson::Value& v, JsonStyle style, JsonNumbers numbers) {
  // Without a sink nothing is flushed, so the complete text is still in the buffer when it is
  // taken.
  JsonWriter w(style);
  w.value(v, numbers);
  return w.take();
}

}  // namespace ferno
