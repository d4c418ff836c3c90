/*
 * Reads request bodies for the route handlers and builds list answers; a body that cannot be used
 * comes back as a finished 400 Reply in the error side of std::expected, which the handler can
 * return as it is.
 */
#include "gateway/handlers.h"

namespace ferno::gateway {

std::expected<Doc, Reply> jsonBody(const Call& call) {
  // Tested before the media type, so a call without a body needs no Content-Type.
  if (call.body.empty()) return Doc(rapidjson::kObjectType);
  std::string type = call.mediaType();
  if (type != "application/json" && !type.ends_with("+json")) {
    return std::unexpected(errorReply(400, "Content-Type must be application/json, got \"" + type + "\""));
  }
  auto doc = parseJson(call.body);
  if (!doc) return std::unexpected(errorReply(400, "Request malformed"));
  return std::move(*doc);
}

std::expected<std::multimap<std::string, std::string>, Reply> formBody(const Call& call) {
  if (call.mediaType() != "application/x-www-form-urlencoded") {
    return std::unexpected(errorReply(400, "Content-Type must be application/x-www-form-urlencoded"));
  }
  return parseForm(call.body);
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
