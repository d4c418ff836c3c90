#include "support/json_writer.h"

#include <algorithm>
#include <array>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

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

// What appendJSONString does with each byte: 0 copies it, 1 escapes it, 2 starts a multi-byte
// sequence to be checked.
constexpr std::array<unsigned char, 256> kByteClass = [] {
  std::array<unsigned char, 256> table{};
  for (unsigned c = 0; c < 0x20; ++c) table[c] = 1;
  for (unsigned char c : {'"', '\\', '<', '>', '&'}) table[c] = 1;
  for (unsigned c = 0x80; c < 256; ++c) table[c] = 2;
  return table;
}();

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
  std::size_t start = 0;  // start of the pending run of bytes written as they are
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    // Most text needs no escape: pass over it in a tight loop.
    while (i < n && kByteClass[static_cast<unsigned char>(s[i])] == 0) ++i;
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
    i += d.size;
  }
  out.append(s, start, s.size() - start);
  out.push_back('"');
}

JsonWriter::JsonWriter(JsonStyle style) : style_(style) {}

JsonWriter::JsonWriter(JsonStyle style, OutStream& sink) : style_(style), sink_(&sink) {
  out_.reserve(kFlushThreshold + (kFlushThreshold >> 2));
}

void JsonWriter::indent() {
  if (style_ != JsonStyle::Indented) return;
  out_.push_back('\n');
  out_.append(2 * stack_.size(), ' ');
}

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
  beforeValue();
  out_.push_back(c);
  stack_.push_back(Frame{isObject, true});
}

void JsonWriter::close(char c) {
  if (stack_.empty()) return;
  const bool empty = stack_.back().empty;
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
  return static_cast<bool>(*sink_);
}

std::string JsonWriter::take() {
  std::string s = std::move(out_);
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
    top.empty = false;
    indent();
  }
  if (palette_) [[unlikely]] {
    out_ += palette_->Key;
    appendJSONString(out_, k);
    out_ += palette_->Reset;
  } else {
    appendJSONString(out_, k);
  }
  out_ += style_ == JsonStyle::Indented ? ": " : ":";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view s) {
  beforeValue();
  if (palette_) [[unlikely]] {
    out_ += palette_->String;
    appendJSONString(out_, s);
    out_ += palette_->Reset;
  } else {
    appendJSONString(out_, s);
  }
  maybeFlush();
  return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t v) {
  beforeValue();
  if (palette_) [[unlikely]] paint(palette_->Number, std::to_string(v));
  else out_ += std::to_string(v);
  return *this;
}

JsonWriter& JsonWriter::unsignedInteger(std::uint64_t v) {
  beforeValue();
  if (palette_) [[unlikely]] paint(palette_->Number, std::to_string(v));
  else out_ += std::to_string(v);
  return *this;
}

JsonWriter& JsonWriter::number(double v) {
  beforeValue();
  if (palette_) [[unlikely]] paint(palette_->Number, formatJSONNumber(v));
  else out_ += formatJSONNumber(v);
  return *this;
}

JsonWriter& JsonWriter::numberLiteral(std::string_view literal) {
  beforeValue();
  if (palette_) [[unlikely]] paint(palette_->Number, literal);
  else out_ += literal;
  return *this;
}

JsonWriter& JsonWriter::boolean(bool v) {
  beforeValue();
  if (palette_) [[unlikely]] paint(palette_->Literal, v ? "true" : "false");
  else out_ += v ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  beforeValue();
  if (palette_) [[unlikely]] paint(palette_->Literal, "null");
  else out_ += "null";
  return *this;
}

void JsonWriter::paint(std::string_view sgr, std::string_view text) {
  out_ += sgr;
  out_ += text;
  out_ += palette_->Reset;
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
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    w.numberLiteral(std::string_view(s, n));
    return true;
  }
  bool String(const char* s, rapidjson::SizeType n, bool) { w.string(std::string_view(s, n)); return true; }
  bool Key(const char* s, rapidjson::SizeType n, bool) { w.key(std::string_view(s, n)); return true; }
  bool StartObject() { w.beginObject(); return true; }
  bool EndObject(rapidjson::SizeType) { w.endObject(); return true; }
  bool StartArray() { w.beginArray(); return true; }
  bool EndArray(rapidjson::SizeType) { w.endArray(); return true; }
};

constexpr unsigned kRawFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;

}  // namespace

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
  reader.Parse<kRawFlags>(ms, emitter);
  maybeFlush();
  return {};
}

void JsonWriter::genericValue(const rapidjson::Value& root, JsonNumbers numbers) {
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
  JsonWriter w(style);
  w.value(v, numbers);
  return w.take();
}

}  // namespace ferno
