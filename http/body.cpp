#include "http/body.h"

#include <cmath>

#include "support/json_writer.h"

namespace ferno::http {
namespace {

// Works byte by byte, so a UTF-8 character becomes several escapes: the bytes C3 A9 give "%C3%A9".
// The unsigned loop variable keeps c >> 4 within the 16 hex digits.
void appendQueryEscaped(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

// JSON has no text for NaN and the infinities.
bool allNumbersFinite(const rapidjson::Value& v) {
  if (v.IsDouble()) return std::isfinite(v.GetDouble());
  if (v.IsArray()) {
    for (const auto& e : v.GetArray())
      if (!allNumbersFinite(e)) return false;
  } else if (v.IsObject()) {
    for (const auto& m : v.GetObject())
      if (!allNumbersFinite(m.value)) return false;
  }
  return true;
}

}  // namespace

// A key is repeated for each of its values, and a key with an empty list writes nothing: a = [1,
// 2] gives "a=1&a=2".
std::string encodeForm(const FormValues& values) {
  std::string out;
  for (const auto& [key, vals] : values) {
    for (const auto& v : vals) {
      if (!out.empty()) out += '&';
      appendQueryEscaped(out, key);
      out += '=';
      appendQueryEscaped(out, v);
    }
  }
  return out;
}

Result<EncodedBody> encodeRequestBody(const RequestBody& body) {
  if (std::holds_alternative<std::monostate>(body)) return EncodedBody{};
  if (const auto* raw = std::get_if<RawBody>(&body)) return EncodedBody{raw->bytes, "application/json"};
  if (const auto* form = std::get_if<FormValues>(&body))
    return EncodedBody{encodeForm(*form), "application/x-www-form-urlencoded"};
  const auto& json = std::get<JSONBody>(body);
  if (!json.doc) return EncodedBody{std::string("null"), "application/json"};
  if (!allNumbersFinite(*json.doc))
    return fail(wrap(Error("json: unsupported value: NaN or infinity"), "marshal request body"));
  return EncodedBody{toJSON(*json.doc, JsonStyle::Compact, JsonNumbers::KeepIntegers), "application/json"};
}

}  // namespace ferno::http
