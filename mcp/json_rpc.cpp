/*
 * Sorts one line of text into a Message and builds the one-line answers. readMessage checks the
 * JSON first, then the version, then the method and the types of id and params, and stops at the
 * first failure. Answers are put together from finished JSON text, so the id that readMessage
 * keeps goes back out without being parsed again.
 */
#include "mcp/json_rpc.h"

#include "support/json_value.h"
#include "support/json_writer.h"

namespace ferno::mcp {
namespace {

// Ids are echoed as sent: integers keep their digits.
std::string idText(const rapidjson::Value& id) { return toJSON(id, JsonStyle::Compact, JsonNumbers::KeepIntegers); }

bool usableId(const rapidjson::Value& id) { return id.IsString() || id.IsInt64() || id.IsUint64(); }

Message invalid(int code, std::string id = "null") {
  Message m;
  m.kind = Message::Kind::Invalid;
  m.errorCode = code;
  m.id = std::move(id);
  return m;
}

// {"jsonrpc":"2.0","id":<id>,"<member>":<json>}
std::string envelope(std::string_view id, std::string_view member, std::string_view json) {
  // Nothing is escaped here: id and json must already be JSON text, so a string id arrives with
  // its quotes.
  std::string line = R"({"jsonrpc":"2.0","id":)";
  line.append(id).append(",\"").append(member).append("\":").append(json).push_back('}');
  return line;
}

}  // namespace

Message readMessage(std::string_view line) {
  Result<rapidjson::Document> decoded = decodeJSON(line);
  if (!decoded) return invalid(kParseError);
  Message m;
  // params will point into this document, so it moves into m before any lookup.
  m.doc = std::move(*decoded);
  const rapidjson::Value& doc = m.doc;
  if (!doc.IsObject()) return invalid(kInvalidRequest);

  const rapidjson::Value* id = findMember(doc, "id");
  const rapidjson::Value* method = findMember(doc, "method");
  const rapidjson::Value* version = findMember(doc, "jsonrpc");
  // Worked out before the checks so that a later refusal can still carry it: {"id":7} without a
  // version is refused with id 7.
  std::string idJSON = id && usableId(*id) ? idText(*id) : "null";
  if (!version || !version->IsString() || stringOf(*version) != "2.0") return invalid(kInvalidRequest, idJSON);
  if (!method) {
    if (id && (findMember(doc, "result") || findMember(doc, "error"))) {
      m.kind = Message::Kind::Response;
      return m;
    }
    return invalid(kInvalidRequest, idJSON);
  }
  if (!method->IsString() || (id && !usableId(*id))) return invalid(kInvalidRequest, idJSON);
  const rapidjson::Value* params = findMember(doc, "params");
  if (params && !params->IsObject() && !params->IsArray()) return invalid(kInvalidRequest, idJSON);

  // An unusable id was refused above, so only a message with no id at all becomes a notification.
  m.kind = id ? Message::Kind::Request : Message::Kind::Notification;
  m.id = std::move(idJSON);
  m.method = std::string(stringOf(*method));
  m.params = params;
  return m;
}

std::string resultMessage(std::string_view id, std::string_view result) { return envelope(id, "result", result); }

std::string errorMessage(std::string_view id, int code, std::string_view message) {
  JsonWriter w(JsonStyle::Compact);
  w.beginObject().key("code").integer(code).key("message").string(message).endObject();
  return envelope(id, "error", w.str());
}

}  // namespace ferno::mcp
