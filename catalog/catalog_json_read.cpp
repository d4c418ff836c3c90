// Reading a catalog entry back from its JSON text (a row of the tables, or a compact copy).
#include "catalog/catalog_json_read.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "catalog/catalog_fields.h"
#include "support/ascii.h"
#include "support/json_value.h"

namespace ferno::catalog {
namespace {

using fields::Kind;
using fields::Record;
using rapidjson::Value;

// Builds the document from the parser's events and keeps the exact text of every
// examples[i].body_shape, which is embedded as raw JSON (member order and number literals kept).
class ShapeCapturingHandler {
 public:
  ShapeCapturingHandler(rapidjson::Document& doc, const rapidjson::MemoryStream& in, std::string_view text)
      : doc_(doc), in_(in), text_(text) {}

  std::map<std::size_t, std::string> shapes;

  bool Null() { return scalar(doc_.Null()); }
  bool Bool(bool b) { return scalar(doc_.Bool(b)); }
  bool Int(int i) { return scalar(doc_.Int(i)); }
  bool Uint(unsigned i) { return scalar(doc_.Uint(i)); }
  bool Int64(std::int64_t i) { return scalar(doc_.Int64(i)); }
  bool Uint64(std::uint64_t i) { return scalar(doc_.Uint64(i)); }
  bool Double(double d) { return scalar(doc_.Double(d)); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return scalar(doc_.RawNumber(s, n, copy)); }
  bool String(const char* s, rapidjson::SizeType n, bool copy) { return scalar(doc_.String(s, n, copy)); }
  bool StartObject() {
    beginValue();
    frames_.push_back(Frame{true, {}, 0});
    return doc_.StartObject();
  }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) {
    frames_.back().key.assign(s, n);
    keyEnd_ = in_.Tell();
    return doc_.Key(s, n, copy);
  }
  bool EndObject(rapidjson::SizeType n) {
    frames_.pop_back();
    endValue();
    return doc_.EndObject(n);
  }
  bool StartArray() {
    beginValue();
    frames_.push_back(Frame{false, {}, 0});
    return doc_.StartArray();
  }
  bool EndArray(rapidjson::SizeType n) {
    frames_.pop_back();
    endValue();
    return doc_.EndArray(n);
  }

 private:
  struct Frame {
    bool object;
    std::string key;       // the current member's key
    std::size_t elements;  // values begun so far in an array
  };

  bool scalar(bool ok) {
    beginValue();
    endValue();
    return ok;
  }

  void beginValue() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().elements;
    if (capturing_) return;
    if (frames_.size() == 3 && frames_[0].object && frames_[0].key == fields::kExamplesKey && !frames_[1].object &&
        frames_[2].object && frames_[2].key == fields::kBodyShapeKey) {
      capturing_ = true;
      captureDepth_ = frames_.size();
      captureIndex_ = frames_[1].elements - 1;
      // The value starts after the key's closing quote, the colon and any white space.
      captureStart_ = text_.find(':', keyEnd_) + 1;
      while (captureStart_ < text_.size() && isJSONSpace(text_[captureStart_])) ++captureStart_;
    }
  }

  void endValue() {
    if (!capturing_ || frames_.size() != captureDepth_) return;
    capturing_ = false;
    shapes[captureIndex_] = std::string(text_.substr(captureStart_, in_.Tell() - captureStart_));
  }

  rapidjson::Document& doc_;
  const rapidjson::MemoryStream& in_;
  std::string_view text_;
  std::vector<Frame> frames_;
  std::size_t keyEnd_ = 0;
  bool capturing_ = false;
  std::size_t captureDepth_ = 0;
  std::size_t captureIndex_ = 0;
  std::size_t captureStart_ = 0;
};

// Reads members into records as their field lists give them; any member of the wrong type makes the
// whole entry unreadable. A member that is missing or null keeps its zero value.
class RecordReader {
 public:
  explicit RecordReader(const std::map<std::size_t, std::string>& shapes) : shapes_(shapes) {}

  bool ok() const { return ok_; }

  // `object` is nullptr when the record is missing: every member then has its zero value.
  template <Record R>
  void record(const Value* object, R& out) {
    members(object, out, std::make_index_sequence<fields::kFieldCount<R>>{});
  }

 private:
  template <Record R, std::size_t... I>
  void members(const Value* object, R& out, std::index_sequence<I...>) {
    constexpr const auto& list = fields::Fields<R>::list;
    // One pass over the object's members; of repeated keys the last one counts.
    std::array<const Value*, sizeof...(I)> found{};
    if (object) {
      for (const auto& m : object->GetObject()) {
        const std::string_view name = stringOf(m.name);
        (void)(((name == std::get<I>(list).key) && (found[I] = &m.value, true)) || ...);
      }
    }
    (member(std::get<I>(list), found[I], out.*std::get<I>(list).member), ...);
  }

  template <class F, class M>
  void member(const F&, const Value* v, M& out) {
    if constexpr (F::kind == Kind::RawJSON) {
      if (auto shape = shapes_.find(element_); shape != shapes_.end()) out = shape->second;
    } else if (!v || v->IsNull()) {
      zero(out);
    } else {
      value(*v, out);
    }
  }

  // A fresh record already holds empty texts, lists and absent records; only these need setting.
  static void zero(bool& out) { out = false; }
  static void zero(int& out) { out = 0; }
  template <class M>
  void zero(M& out) {
    if constexpr (Record<M>) record(nullptr, out);
  }

  void value(const Value& v, std::string& out) {
    if (v.IsString()) out = stringOf(v);
    else ok_ = false;
  }
  void value(const Value& v, bool& out) {
    if (v.IsBool()) out = v.GetBool();
    else ok_ = false;
  }
  void value(const Value& v, int& out) {
    if (v.IsInt()) out = v.GetInt();
    else ok_ = false;
  }
  void value(const Value& v, std::vector<std::string>& out) {
    if (!v.IsArray()) {
      ok_ = false;
      return;
    }
    for (const Value& element : v.GetArray()) {
      if (element.IsString()) out.emplace_back(stringOf(element));
      else ok_ = false;
    }
  }
  // Maps are kept in byte order of their keys, the last of a repeated key winning.
  void value(const Value& v, std::map<std::string, std::string>& out) {
    if (!v.IsObject()) {
      ok_ = false;
      return;
    }
    for (const auto* m : sortedMembers(v)) {
      if (m->value.IsString()) out[std::string(stringOf(m->name))] = stringOf(m->value);
      else ok_ = false;
    }
  }
  void value(const Value& v, std::vector<SchemaProperty>& out) {
    if (!v.IsObject()) {
      ok_ = false;
      return;
    }
    for (const auto* m : sortedMembers(v)) {
      SchemaProperty& property = out.emplace_back(SchemaProperty{std::string(stringOf(m->name)), {}});
      if (m->value.IsObject()) record(&m->value, property.Schema);
      else ok_ = false;
    }
  }
  template <Record R>
  void value(const Value& v, R& out) {
    if (v.IsObject()) record(&v, out);
    else ok_ = false;
  }
  template <Record R>
  void value(const Value& v, std::optional<R>& out) {
    if (v.IsObject()) record(&v, out.emplace());
    else ok_ = false;
  }
  template <Record R>
  void value(const Value& v, std::shared_ptr<const R>& out) {
    if (!v.IsObject()) {
      ok_ = false;
      return;
    }
    auto r = std::make_shared<R>();
    record(&v, *r);
    out = std::move(r);
  }
  template <Record R>
  void value(const Value& v, std::vector<R>& out) {
    if (!v.IsArray()) {
      ok_ = false;
      return;
    }
    const std::size_t outer = element_;
    element_ = 0;
    for (const Value& element : v.GetArray()) {
      if (!element.IsObject()) {
        ok_ = false;
        break;
      }
      record(&element, out.emplace_back());
      ++element_;
    }
    element_ = outer;
  }

  const std::map<std::size_t, std::string>& shapes_;
  std::size_t element_ = 0;  // the index of the element being read in the innermost list of records
  bool ok_ = true;
};

}  // namespace

std::optional<CatalogCommand> decodeCatalogCommand(std::string_view json) {
  rapidjson::Document doc;
  rapidjson::MemoryStream in(json.data(), json.size());
  std::map<std::size_t, std::string> shapes;
  auto parse = [&](rapidjson::Document& target) {
    ShapeCapturingHandler handler(target, in, json);
    rapidjson::Reader reader;
    const bool ok = !reader.Parse<rapidjson::kParseFullPrecisionFlag>(in, handler).IsError();
    shapes = std::move(handler.shapes);
    return ok;
  };
  doc.Populate(parse);
  if (!doc.IsObject()) return std::nullopt;
  RecordReader reader(shapes);
  CatalogCommand entry;
  reader.record(&doc, entry);
  if (!reader.ok()) return std::nullopt;
  return entry;
}

}  // namespace ferno::catalog
