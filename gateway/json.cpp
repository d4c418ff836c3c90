#include "gateway/json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>

namespace ferno::gateway {

std::optional<Doc> parseJson(std::string_view text) {
  Doc doc;
  // Full precision rounds decimal numbers correctly, where the faster default may be off in the
  // last digit.
  doc.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
  if (doc.HasParseError()) return std::nullopt;
  return doc;
}

Doc literal(std::string_view text) {
  Doc doc;
  doc.Parse(text.data(), text.size());
  if (doc.HasParseError()) {
    std::fprintf(stderr, "bad built-in JSON at %zu: %s\n", doc.GetErrorOffset(),
                 rapidjson::GetParseError_En(doc.GetParseError()));
    std::abort();
  }
  return doc;
}

std::string toJson(const Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return {buffer.GetString(), buffer.GetSize()};
}

Value str(std::string_view text, Alloc& alloc) {
  return Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), alloc);
}

void setMember(Value& object, std::string_view key, Value value, Alloc& alloc) {
  // StringRef lets the lookup borrow the caller's text; the key that AddMember keeps below is
  // copied by str, since that text may not live as long as the object.
  auto it = object.FindMember(Value(rapidjson::StringRef(key.data(), key.size())));
  if (it != object.MemberEnd()) {
    it->value = std::move(value);
    return;
  }
  object.AddMember(str(key, alloc), value, alloc);
}

void setString(Value& object, std::string_view key, std::string_view text, Alloc& alloc) {
  setMember(object, key, str(text, alloc), alloc);
}

const Value* member(const Value& object, std::string_view key) {
  // FindMember is valid on objects only; this test lets callers ask about a value of another type,
  // such as an array body.
  if (!object.IsObject()) return nullptr;
  auto it = object.FindMember(Value(rapidjson::StringRef(key.data(), key.size())));
  return it == object.MemberEnd() ? nullptr : &it->value;
}

Value* member(Value& object, std::string_view key) {
  return const_cast<Value*>(member(static_cast<const Value&>(object), key));
}

std::string stringMember(const Value& object, std::string_view key, std::string_view fallback) {
  const Value* found = member(object, key);
  if (found == nullptr || !found->IsString()) return std::string(fallback);
  return {found->GetString(), found->GetStringLength()};
}

}  // namespace ferno::gateway
