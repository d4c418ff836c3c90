#include "http/body_encoding.h"

#include "support/ascii.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/text.h"

namespace ferno::http {
namespace {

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

}  // namespace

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

namespace {

Result<std::string> unescapeQuery(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      const bool complete = i + 2 < text.size();
      const int hi = complete ? asciiHexValue(text[i + 1]) : -1;
      const int lo = complete ? asciiHexValue(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) return failf("invalid URL escape \"{}\"", text.substr(i, 3));
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

Result<FormValues> decodeForm(std::string_view text) {
  FormValues values;
  for (std::string_view pair : splitString(text, "&")) {
    if (pair.empty()) continue;
    auto eq = pair.find('=');
    std::string_view rawKey = pair.substr(0, eq);
    if (rawKey.find(';') != std::string_view::npos) return fail("invalid semicolon separator in query");
    auto key = unescapeQuery(rawKey);
    if (!key) return fail(key.error());
    auto value = unescapeQuery(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (!value) return fail(value.error());
    values[*key].push_back(std::move(*value));
  }
  return values;
}

Result<EncodedBody> encodeRequestBody(const BodyValue& body) {
  if (std::holds_alternative<std::monostate>(body)) return EncodedBody{};
  if (const auto* raw = std::get_if<RawBody>(&body)) return EncodedBody{raw->bytes, "application/json"};
  if (const auto* form = std::get_if<FormValues>(&body))
    return EncodedBody{encodeForm(*form), "application/x-www-form-urlencoded"};
  const auto& json = std::get<JSONBody>(body);
  if (!json.doc) return EncodedBody{std::string("null"), "application/json"};
  if (firstNonFiniteNumber(*json.doc))
    return fail(wrap(Error("json: unsupported value: NaN or infinity"), "marshal request body"));
  return EncodedBody{toJSON(*json.doc, JsonStyle::Compact, JsonNumbers::KeepIntegers), "application/json"};
}

}  // namespace ferno::http
