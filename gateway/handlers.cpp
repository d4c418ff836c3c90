#include "gateway/handlers.h"

namespace ferno::gateway {

Doc jsonBody(const Call& call) {
  if (call.body.empty()) return Doc(rapidjson::kObjectType);
  std::string type = call.mediaType();
  if (type != "application/json" && !type.ends_with("+json")) {
    throw errorReply(400, "Content-Type must be application/json, got \"" + type + "\"");
  }
  auto doc = parseJson(call.body);
  if (!doc) throw errorReply(400, "Request malformed");
  return std::move(*doc);
}

std::multimap<std::string, std::string> formBody(const Call& call) {
  if (call.mediaType() != "application/x-www-form-urlencoded") {
    throw errorReply(400, "Content-Type must be application/x-www-form-urlencoded");
  }
  return parseForm(call.body);
}

bool apiExists(const Store& store, const std::string& apiId) {
  return store.classic.apis.contains(apiId) || store.oas.apis.contains(apiId);
}

void overlay(Doc& into, const Value& from) {
  if (!from.IsObject()) return;
  for (const auto& item : from.GetObject()) {
    // Copied with the target's allocator, so the copy does not hang on the life of the document
    // behind `from`. Nested objects are replaced whole, not merged.
    Value copy(item.value, into.GetAllocator());
    setMember(into, std::string_view(item.name.GetString(), item.name.GetStringLength()), std::move(copy),
              into.GetAllocator());
  }
}

Value textList(const std::vector<std::string>& items, Alloc& alloc) {
  Value list(rapidjson::kArrayType);
  for (const auto& item : items) list.PushBack(str(item, alloc), alloc);
  return list;
}

Reply listReply(const std::string& name, const std::vector<std::string>& items) {
  Doc doc(rapidjson::kObjectType);
  setMember(doc, name, textList(items, doc.GetAllocator()), doc.GetAllocator());
  return jsonReply(doc);
}

}  // namespace ferno::gateway
