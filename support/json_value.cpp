#include "support/json_value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "support/json_layout.h"
#include "support/ascii.h"
#include "support/large_buffer.h"
#include "support/utf8.h"

namespace ferno {
namespace {

constexpr int kMaxDepth = 10000;

// The bytes prepare() must look at: in a string the quote, the backslash and non-ASCII bytes;
// outside strings the quote, brackets and non-ASCII bytes.
constexpr std::array<bool, 256> stopBytes(std::string_view ascii) {
  std::array<bool, 256> table{};
  for (char c : ascii) table[static_cast<unsigned char>(c)] = true;
  for (std::size_t b = 0x80; b < 256; ++b) table[b] = true;
  return table;
}
constexpr std::array<bool, 256> kStopInString = stopBytes("\"\\");
constexpr std::array<bool, 256> kStopOutside = stopBytes("\"[]{}");

struct Prepared {
  std::optional<std::string> fixed;  // set when the text had to change
  std::optional<std::size_t> tooDeep;  // offset where the nesting limit was passed
  std::size_t childContainers = 0;      // objects and arrays directly inside the top-level value
  int maxDepth = 0;                     // the deepest nesting of objects and arrays
};

// One pass over the text before parsing: replaces invalid UTF-8 bytes by U+FFFD and unpaired
// surrogate escapes by \ufffd (so every decoded string is valid UTF-8), and finds nesting that goes
// deeper than the limit. Copies the text only when something changes.
Prepared prepare(std::string_view s) {
  Prepared p;
  std::size_t copied = 0;
  auto replace = [&](std::size_t at, std::size_t len, std::string_view with) {
    if (!p.fixed) {
      p.fixed.emplace();
      p.fixed->reserve(s.size() + 16);
    }
    p.fixed->append(s, copied, at - copied);
    p.fixed->append(with);
    copied = at + len;
  };
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  bool inString = false;
  int depth = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    // Runs of bytes that need no look are passed in a tight loop (most of a large answer).
    const auto& stop = inString ? kStopInString : kStopOutside;
    while (i < s.size() && !stop[static_cast<unsigned char>(s[i])]) ++i;
    if (i == s.size()) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const auto d = utf8::decode(s, i);
      if (d.rune == utf8::kRuneError && d.size == 1) replace(i, 1, kReplacement);
      i += d.size;
      continue;
    }
    if (!inString) {
      if (c == '"') {
        inString = true;
      } else if (c == '[' || c == '{') {
        if (++depth == 2) ++p.childContainers;
        p.maxDepth = std::max(p.maxDepth, depth);
        if (depth > kMaxDepth) {
          p.tooDeep = i;
          return p;
        }
      } else if (c == ']' || c == '}') {
        --depth;
      }
      ++i;
      continue;
    }
    if (c == '"') {
      inString = false;
      ++i;
      continue;
    }
    if (c != '\\') {
      ++i;
      continue;
    }
    const int unit = jsonEscapedUnit(s, i);
    if (unit < 0) {
      i += 2;  // a short escape (or a malformed one, which the parser reports)
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const int next = jsonEscapedUnit(s, i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        i += 12;
        continue;
      }
      replace(i, 6, "\\ufffd");
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      replace(i, 6, "\\ufffd");
    }
    i += 6;
  }
  if (p.fixed) p.fixed->append(s, copied, s.size() - copied);
  return p;
}

const char* reason(rapidjson::ParseErrorCode code) {
  switch (code) {
    case rapidjson::kParseErrorDocumentEmpty: return "unexpected end of input";
    case rapidjson::kParseErrorDocumentRootNotSingular: return "data after the top-level value";
    case rapidjson::kParseErrorValueInvalid: return "invalid value";
    case rapidjson::kParseErrorObjectMissName: return "missing object member name";
    case rapidjson::kParseErrorObjectMissColon: return "missing colon after object member name";
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket: return "missing comma or '}' after object member";
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket: return "missing comma or ']' after array element";
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex: return "invalid \\u escape in string";
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid: return "invalid surrogate pair in string";
    case rapidjson::kParseErrorStringEscapeInvalid: return "invalid escape in string";
    case rapidjson::kParseErrorStringMissQuotationMark: return "unterminated string";
    case rapidjson::kParseErrorStringInvalidEncoding: return "invalid character in string";
    case rapidjson::kParseErrorNumberTooBig: return "number out of range";
    case rapidjson::kParseErrorNumberMissFraction: return "missing digits after decimal point";
    case rapidjson::kParseErrorNumberMissExponent: return "missing digits in exponent";
    case rapidjson::kParseErrorTermination: return "parsing stopped";
    case rapidjson::kParseErrorUnspecificSyntaxError: return "syntax error";
    default: return "syntax error";
  }
}

// Numbers are handed over as text and converted here: RapidJSON's own conversion turns some valid
// numbers (zeros with long fractions or large exponents, values just past the largest double) into
// arbitrary values, reading past the end of its power table on the way.
constexpr unsigned kParseFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
// The reader's recursive mode is faster, but takes call stack for each level of nesting: it is used
// only for text known to nest no deeper than this.
constexpr unsigned kShallowParseFlags = rapidjson::kParseNumbersAsStringsFlag;
constexpr int kShallowDepth = 64;
constexpr std::size_t kRunBytes = 16 << 10;

// One JSON number (as the reader has checked its syntax) as the event a decoder would have seen:
// integers that fit 64 bits stay integers, everything else becomes the nearest double. Fails only
// for magnitudes past the largest double.
template <typename Handler>
bool emitNumber(std::string_view text, Handler& handler) {
  const bool integral = text.find_first_of(".eE") == std::string_view::npos;
  if (integral) {
    if (text.front() == '-') {
      std::int64_t value = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec == std::errc() && end == text.data() + text.size()) return handler.Int64(value);
    } else {
      std::uint64_t value = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec == std::errc() && end == text.data() + text.size()) return handler.Uint64(value);
    }
  }
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold rounds to (signed) zero or a subnormal; too large is an error.
    const std::string copy(text);
    value = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(value)) return false;
  } else if (ec != std::errc()) {
    return false;
  }
  return handler.Double(value);
}

// Passes every event on to `target` (a document being built), converting numbers with
// emitNumber; remembers where a number out of range started.
template <typename Target>
struct ExactNumbers {
  Target& target;
  const rapidjson::MemoryStream* stream = nullptr;  // for the offset of a failing number
  std::optional<std::size_t> outOfRange;

  bool Null() { return target.Null(); }
  bool Bool(bool b) { return target.Bool(b); }
  bool Int(int i) { return target.Int(i); }
  bool Uint(unsigned u) { return target.Uint(u); }
  bool Int64(std::int64_t i) { return target.Int64(i); }
  bool Uint64(std::uint64_t u) { return target.Uint64(u); }
  bool Double(double d) { return target.Double(d); }
  bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
    if (emitNumber(std::string_view(str, length), target)) return true;
    outOfRange = stream ? stream->Tell() - length : 0;
    return false;
  }
  bool String(const char* str, rapidjson::SizeType length, bool copy) { return target.String(str, length, copy); }
  bool StartObject() { return target.StartObject(); }
  bool Key(const char* str, rapidjson::SizeType length, bool copy) { return target.Key(str, length, copy); }
  bool EndObject(rapidjson::SizeType members) { return target.EndObject(members); }
  bool StartArray() { return target.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) { return target.EndArray(elements); }
};

// Checks numbers only, for a scan that builds nothing.
struct NumberCheck {
  bool Int64(std::int64_t) { return true; }
  bool Uint64(std::uint64_t) { return true; }
  bool Double(double) { return true; }
};

// The decoder's wording for a failed parse.
Error parseFailure(const rapidjson::ParseResult& result, const std::optional<std::size_t>& outOfRange) {
  if (outOfRange) return Error(fmt::format("invalid JSON: number out of range at offset {}", *outOfRange));
  return Error(fmt::format("invalid JSON: {} at offset {}", reason(result.Code()), result.Offset()));
}

// The reader takes a NUL byte for the end of its input, so a document followed by a NUL and more
// text would pass as one document: a parse that ended before the last byte is refused here.
std::optional<Error> trailingData(std::size_t stoppedAt, std::size_t size) {
  if (stoppedAt == size) return std::nullopt;
  return Error(fmt::format("invalid JSON: {} at offset {}", reason(rapidjson::kParseErrorDocumentRootNotSingular),
                           stoppedAt));
}

// The text read for checking only: the reader runs in its in-place mode, so strings are not copied
// to its own stack, while what it would write back is dropped (the text itself stays unchanged).
// A number's text is read from the input at Tell() - length.
class CheckStream {
 public:
  using Ch = char;
  CheckStream(const char* begin, std::size_t size) : begin_(begin), src_(begin), end_(begin + size) {}
  Ch Peek() const { return src_ == end_ ? '\0' : *src_; }
  Ch Take() { return src_ == end_ ? '\0' : *src_++; }
  std::size_t Tell() const { return static_cast<std::size_t>(src_ - begin_); }
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 1; }  // the reader takes one off for the terminator it wrote

 private:
  const char* begin_;
  const char* src_;
  const char* end_;
};

// Where the parts of a document begin and end (see JsonParts). A scalar is reported once the reader
// has taken its last character; the end of an object or array before its closing bracket is taken
// (iterative mode) or after it (recursive mode). A part begins after the blanks and the comma or
// colon that follow the one before.
struct PartEnds : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, PartEnds> {
  const CheckStream* stream = nullptr;
  std::string_view input;
  std::vector<JsonParts::Span>* spans = nullptr;
  std::vector<JsonParts::Member>* members = nullptr;  // set for a top-level object
  std::vector<JsonParts::Span>* keys = nullptr;       // each member's key, quotes included
  std::size_t nextBegin = 0;  // where the search for the next part's beginning starts
  std::size_t arrayFirst = 0;  // the first run of the array whose elements are being read
  int depth = 0;
  bool recursive = false;  // read by the reader's recursive mode

  std::optional<std::size_t> outOfRange;

  bool Default() { return ended(stream->Tell()); }
  bool RawNumber(const char*, rapidjson::SizeType length, bool) {
    NumberCheck check;
    if (emitNumber(input.substr(stream->Tell() - length, length), check)) return ended(stream->Tell());
    outOfRange = stream->Tell() - length;
    return false;
  }
  bool Key(const char*, rapidjson::SizeType, bool) {
    if (members && depth == 1) {
      const std::size_t end = stream->Tell();
      keys->push_back({skip(nextBegin, end), end});
      // The value begins after the colon (the text is all there already).
      members->emplace_back().value.begin = skip(end, input.size());
      nextBegin = end;
    }
    return true;
  }
  bool StartObject() {
    ++depth;
    return true;
  }
  bool StartArray() {
    if (members && depth == 1) {
      JsonParts::Member& m = members->back();
      m.isArray = true;
      m.first = m.last = arrayFirst = spans->size();
      nextBegin = m.value.begin + 1;
    }
    ++depth;
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return endContainer(false); }
  bool EndArray(rapidjson::SizeType) { return endContainer(true); }

 private:
  // Past blanks, commas and colons from `at` (never beyond `limit`).
  std::size_t skip(std::size_t at, std::size_t limit) const {
    while (at < limit && (isJSONSpace(input[at]) || input[at] == ',' || input[at] == ':')) ++at;
    return at;
  }
  bool endContainer(bool array) {
    if (--depth == 0 || depth > 2) return true;
    // The recursive mode reports the end after taking the bracket, the iterative one before.
    const std::size_t end = recursive ? stream->Tell() : closingBracket() + 1;
    if (array && members && depth == 1) members->back().last = spans->size();
    return ended(end);
  }
  // A value inside the container at `depth` ended at `end`.
  bool ended(std::size_t end) {
    if (depth == 1) {
      if (members) {
        members->back().value.end = end;
      } else {
        addSpan(end);
      }
      nextBegin = end;
    } else if (depth == 2 && members && members->back().isArray) {
      addSpan(end);
      nextBegin = end;
    }
    return true;
  }
  // Elements are kept as runs of neighbours of up to kRunBytes (a list of small numbers would
  // otherwise take more memory for its spans than its text).
  void addSpan(std::size_t end) {
    const std::size_t begin = skip(nextBegin, end);
    if (spans->size() > arrayFirst && end - spans->back().begin <= kRunBytes) {
      spans->back().end = end;
      return;
    }
    if (spans->size() == spans->capacity()) reserveLargeBuffer(*spans, 2 * spans->size() + 16);
    spans->push_back({begin, end});
  }
  std::size_t closingBracket() const {
    std::size_t at = stream->Tell();
    while (at < input.size() && input[at] != '}' && input[at] != ']') ++at;
    return at;
  }
};

// A member's key from its quoted text.
std::string keyText(std::string_view quoted) {
  if (quoted.find('\\') == std::string_view::npos) return std::string(quoted.substr(1, quoted.size() - 2));
  auto decoded = decodeJSON(quoted);
  return decoded && decoded->IsString() ? std::string(stringOf(*decoded)) : std::string();
}

}  // namespace

Result<JsonParts> JsonParts::open(std::string_view text) {
  // Most answers are plainly valid: one quick pass checks them and notes their parts.
  JsonLayout layout;
  if (!quickJsonLayout(text, kMaxDepth, kRunBytes, layout)) return openExact(text);
  JsonParts out;
  out.text_ = text;
  out.kind_ = layout.kind;
  out.spans_ = std::move(layout.spans);
  out.members_ = std::move(layout.members);
  out.shallow_ = layout.maxDepth <= kShallowDepth;
  for (std::size_t i = 0; i < layout.keys.size(); ++i)
    out.members_[i].key = keyText(text.substr(layout.keys[i].begin, layout.keys[i].end - layout.keys[i].begin));
  return out;
}

Result<JsonParts> JsonParts::openExact(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && isJSONSpace(text[first])) ++first;

  JsonParts out;
  Prepared p = prepare(text);
  if (p.tooDeep) return failf("invalid JSON: exceeded max depth at offset {}", *p.tooDeep);
  out.fixed_ = std::move(p.fixed);
  out.text_ = out.fixed_ ? std::string_view() : text;
  const std::string_view input = out.input();
  if (first < input.size() && input[first] == '[') out.kind_ = Kind::Array;
  if (first < input.size() && input[first] == '{') out.kind_ = Kind::Object;

  rapidjson::Reader reader;
  CheckStream stream(input.data(), input.size());
  std::vector<Span> keys;
  PartEnds ends;
  ends.stream = &stream;
  ends.input = input;
  ends.spans = &out.spans_;
  if (out.kind_ == Kind::Object) {
    ends.members = &out.members_;
    ends.keys = &keys;
  }
  // A list answer's elements are mostly objects, counted already: the spans are made room for once.
  if (out.kind_ != Kind::Other) reserveLargeBuffer(out.spans_, p.childContainers + 16);
  ends.nextBegin = first + 1;
  out.shallow_ = p.maxDepth <= kShallowDepth;
  bool checked = false;
  if (out.shallow_) {
    ends.recursive = true;
    checked = !reader.Parse<kShallowParseFlags | rapidjson::kParseInsituFlag>(stream, ends).IsError();
    if (checked) {
      if (auto trailing = trailingData(stream.Tell(), input.size())) return fail(*trailing);
    } else {
      // The failure is reported as the other mode words it (where it stopped may differ): read again.
      stream = CheckStream(input.data(), input.size());
      ends.nextBegin = first + 1;
      ends.depth = 0;
      ends.outOfRange.reset();
      ends.recursive = false;
      out.spans_.clear();
      out.members_.clear();
      keys.clear();
    }
  }
  if (!checked) {
    if (auto result = reader.Parse<kParseFlags | rapidjson::kParseInsituFlag>(stream, ends); result.IsError())
      return fail(parseFailure(result, ends.outOfRange));
    if (auto trailing = trailingData(stream.Tell(), input.size())) return fail(*trailing);
  }
  for (std::size_t i = 0; i < keys.size(); ++i)
    out.members_[i].key = keyText(input.substr(keys[i].begin, keys[i].end - keys[i].begin));
  return out;
}

std::vector<const JsonParts::Member*> JsonParts::sortedMembers() const {
  std::vector<const Member*> sorted;
  sorted.reserve(members_.size());
  for (const auto& m : members_) sorted.push_back(&m);
  // Keys compare as bytes, unsigned (as std::string_view compares them); of equal keys the last in
  // the document stays.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Member* a, const Member* b) { return a->key < b->key; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i + 1 < sorted.size() && sorted[i]->key == sorted[i + 1]->key) continue;
    sorted[kept++] = sorted[i];
  }
  sorted.resize(kept);
  return sorted;
}

const JsonParts::Member* JsonParts::findMember(std::string_view key) const {
  const Member* found = nullptr;
  for (const auto& m : members_)
    if (m.key == key) found = &m;
  return found;
}

// What decoding the parts one at a time reuses: one pool, emptied after each part, so the memory
// in use stays one part's; its first block is kept, so most parts allocate nothing (a part is at
// most a run of small elements, or one element, and seldom needs more). Each part is copied to a scratch buffer and decoded in place there, so its strings are
// not copied a second time.
struct JsonParts::Decoder {
  static constexpr std::size_t kFirstBlock = std::size_t{256} << 10;
  // Left uninitialised: only what the parts use is ever touched.
  Decoder() : firstBlock(new char[kFirstBlock]), pool(firstBlock.get(), kFirstBlock) {}
  std::unique_ptr<char[]> firstBlock;
  rapidjson::MemoryPoolAllocator<> pool;
  std::string scratch;
  rapidjson::Reader reader;
};

JsonParts::JsonParts() = default;
JsonParts::~JsonParts() = default;
JsonParts::JsonParts(JsonParts&&) noexcept = default;
JsonParts& JsonParts::operator=(JsonParts&&) noexcept = default;

void JsonParts::decodeEach(std::span<const Span> spans, bool runs,
                           const std::function<void(const rapidjson::Value&)>& each) const {
  if (!decoder_) decoder_ = std::make_unique<Decoder>();
  Decoder& d = *decoder_;
  const std::string_view in = input();
  for (const Span& span : spans) {
    rapidjson::Document part(&d.pool);
    const std::size_t size = span.end - span.begin;
    if (d.scratch.capacity() < size + 2) reserveLargeBuffer(d.scratch, size + 2);
    // A run of elements is read as the array of them.
    d.scratch.clear();
    if (runs) d.scratch.push_back('[');
    d.scratch.append(in, span.begin, size);
    if (runs) d.scratch.push_back(']');
    rapidjson::InsituStringStream stream(d.scratch.data());
    ExactNumbers<rapidjson::Document> events{part, nullptr, std::nullopt};
    auto generate = [&](rapidjson::Document&) {  // checked when opened
      if (shallow_) return !d.reader.Parse<kShallowParseFlags | rapidjson::kParseInsituFlag>(stream, events).IsError();
      return !d.reader.Parse<kParseFlags | rapidjson::kParseInsituFlag>(stream, events).IsError();
    };
    part.Populate(generate);
    if (runs) {
      for (const auto& element : part.GetArray()) each(element);
    } else {
      each(part);
    }
    part.SetNull();
    d.pool.Clear();
  }
}

Result<rapidjson::Document> decodeJSON(std::string_view text) {
  const Prepared p = prepare(text);
  if (p.tooDeep) return failf("invalid JSON: exceeded max depth at offset {}", *p.tooDeep);
  const std::string_view input = p.fixed ? std::string_view(*p.fixed) : text;
  rapidjson::Document doc;
  // A plain memory stream: unlike the encoded one it does not skip a byte order mark, which is not
  // JSON.
  rapidjson::MemoryStream stream(input.data(), input.size());
  rapidjson::Reader reader;
  ExactNumbers<rapidjson::Document> events{doc, &stream, std::nullopt};
  rapidjson::ParseResult result;
  auto generate = [&](rapidjson::Document&) {
    result = reader.Parse<kParseFlags>(stream, events);
    return !result.IsError();
  };
  doc.Populate(generate);
  if (result.IsError()) return fail(parseFailure(result, events.outOfRange));
  if (auto trailing = trailingData(stream.Tell(), input.size())) return fail(*trailing);
  return doc;
}

void appendSortedMembers(const rapidjson::Value& object, std::vector<const rapidjson::Value::Member*>& out) {
  if (!object.IsObject()) return;
  using Member = rapidjson::Value::Member;
  const std::size_t n = object.MemberCount();
  const std::size_t base = out.size();
  // Keys compare as bytes, unsigned; most differ in their first byte, decided before a full comparison.
  auto less = [](std::string_view x, std::string_view y) {
    if (!x.empty() && !y.empty() && x[0] != y[0]) return static_cast<unsigned char>(x[0]) < static_cast<unsigned char>(y[0]);
    return x < y;
  };
  if (n <= 16) {
    // Small objects are the common case: insertion sort (stable, no buffer) on keys read once.
    std::array<std::pair<std::string_view, const Member*>, 16> keyed;
    std::size_t count = 0;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
      std::pair<std::string_view, const Member*> next{stringOf(it->name), &*it};
      std::size_t j = count++;
      for (; j > 0 && less(next.first, keyed[j - 1].first); --j) keyed[j] = keyed[j - 1];
      keyed[j] = next;
    }
    // Of members with equal keys the last in the document stays (the sort keeps document order).
    for (std::size_t i = 0; i < count; ++i)
      if (i + 1 == count || keyed[i].first != keyed[i + 1].first) out.push_back(keyed[i].second);
    return;
  }
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) out.push_back(&*it);
  const auto first = out.begin() + static_cast<std::ptrdiff_t>(base);
  std::stable_sort(first, out.end(), [&](const Member* a, const Member* b) { return less(stringOf(a->name), stringOf(b->name)); });
  std::size_t kept = base;
  for (std::size_t i = base; i < out.size(); ++i) {
    if (i + 1 < out.size() && stringOf(out[i]->name) == stringOf(out[i + 1]->name)) continue;
    out[kept++] = out[i];
  }
  out.resize(kept);
}

std::vector<const rapidjson::Value::Member*> sortedMembers(const rapidjson::Value& object) {
  std::vector<const rapidjson::Value::Member*> out;
  out.reserve(object.IsObject() ? object.MemberCount() : 0);
  appendSortedMembers(object, out);
  return out;
}

const rapidjson::Value* findMember(const rapidjson::Value& object, std::string_view key) {
  if (!object.IsObject()) return nullptr;
  const rapidjson::Value* found = nullptr;
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
    if (stringOf(it->name) == key) found = &it->value;
  return found;
}

bool SortedWalk::next(Step& step) {
  if (!pending_) {
    if (open_.empty()) return false;
    Open& top = open_.back();
    if (top.next == top.count) {
      step = Step{top.container, nullptr, false, true};
      if (top.container->IsObject()) members_.resize(top.members);
      open_.pop_back();
      return true;
    }
    pendingFirst_ = top.next == 0;
    if (top.container->IsObject()) {
      const auto* m = members_[top.members + top.next++];
      pending_ = &m->value;
      pendingName_ = &m->name;
    } else {
      pending_ = &(*top.container)[static_cast<rapidjson::SizeType>(top.next++)];
      pendingName_ = nullptr;
    }
  }
  step = Step{pending_, pendingName_, pendingFirst_, false};
  if (pending_->IsObject()) {
    const std::size_t base = members_.size();
    appendSortedMembers(*pending_, members_);
    open_.push_back(Open{pending_, base, members_.size() - base});
  } else if (pending_->IsArray()) {
    open_.push_back(Open{pending_, 0, pending_->Size()});
  }
  pending_ = nullptr;
  return true;
}

const rapidjson::Value* firstNonFiniteNumber(const rapidjson::Value& value) {
  // The containers being searched, with the next child of each: an explicit stack, so that a value
  // nested as deep as its sender chose needs no deeper call stack.
  std::vector<std::pair<const rapidjson::Value*, rapidjson::SizeType>> open;
  const rapidjson::Value* v = &value;
  for (;;) {
    if (v) {
      if (v->IsDouble() && !std::isfinite(v->GetDouble())) return v;
      if (v->IsArray() || v->IsObject()) open.emplace_back(v, 0);
      v = nullptr;
    }
    if (open.empty()) return nullptr;
    auto& [container, next] = open.back();
    if (container->IsArray() && next < container->Size()) {
      v = &(*container)[next++];
    } else if (container->IsObject() && next < container->MemberCount()) {
      v = &container->MemberBegin()[next++].value;
    } else {
      open.pop_back();
    }
  }
}

}  // namespace ferno
