#include "http/redact.h"

#include <array>
#include <ostream>

#include <fmt/format.h>

#include "support/ascii.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/text.h"

namespace ferno::http {
namespace {

bool isMediaTokenChar(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  for (char t : std::string_view("()<>@,;:\\\"/[]?="))
    if (static_cast<unsigned char>(t) == c) return false;
  return true;
}

std::size_t tokenEnd(std::string_view s, std::size_t i) {
  while (i < s.size() && isMediaTokenChar(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

}  // namespace

bool isSensitiveDebugName(std::string_view name) {
  std::string lower = asciiLower(name);
  static constexpr std::array<std::string_view, 5> exact = {"cookie", "set-cookie", "authorization",
                                                            "proxy-authorization", "x-api-key"};
  for (auto e : exact)
    if (lower == e) return true;
  static constexpr std::array<std::string_view, 5> parts = {"token", "key", "secret", "password", "credential"};
  for (auto p : parts)
    if (lower.find(p) != std::string::npos) return true;
  return false;
}

bool isSensitiveHeaderName(std::string_view name, const std::vector<std::string>& credentialHeaders) {
  if (isSensitiveDebugName(name)) return true;
  for (const auto& h : credentialHeaders)
    if (equalFoldAscii(h, name)) return true;
  return false;
}

std::string debugHeaderValue(std::string_view name, const std::vector<std::string>& values,
                             const std::vector<std::string>& credentialHeaders) {
  if (isSensitiveHeaderName(name, credentialHeaders)) return std::string(kDebugMask);
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    out += values[i];
  }
  return out;
}

std::string mediaType(std::string_view contentType) {
  std::string base = asciiLower(trimSpace(contentType.substr(0, contentType.find(';'))));
  // type, or type "/" subtype, both tokens; anything else does not parse.
  std::size_t end = tokenEnd(base, 0);
  if (end == 0) return "";
  if (end == base.size()) return base;
  if (base[end] != '/') return "";
  std::size_t subEnd = tokenEnd(base, end + 1);
  if (subEnd == end + 1 || subEnd != base.size()) return "";
  return base;
}

bool isTextContent(std::string_view contentType) {
  if (contentType.empty()) return false;
  std::string mt = mediaType(contentType);
  return mt.starts_with("text/") || mt == "application/json" || mt == "application/xml" ||
         mt == "application/x-www-form-urlencoded";
}

bool isDebugEnvVarContainer(std::string_view name) {
  std::string folded;
  for (char c : asciiLower(name))
    if (c != '_' && c != '-') folded += c;
  return folded == "env" || folded == "envvars" || folded == "environmentvariables";
}

bool isDebugEnvVarPair(const std::vector<std::string>& path, const rapidjson::Value& object) {
  if (path.empty() || !object.IsObject() || !isDebugEnvVarContainer(path.back())) return false;
  return object.HasMember("key") && object.HasMember("value");
}

bool redactDebugJSONAt(rapidjson::Value& value, std::vector<std::string>& path) {
  bool changed = false;
  if (value.IsObject()) {
    bool envPair = isDebugEnvVarPair(path, value);
    for (auto& m : value.GetObject()) {
      std::string_view name(m.name.GetString(), m.name.GetStringLength());
      if (envPair && equalFoldAscii(name, "value")) {
        m.value.SetString(rapidjson::StringRef(kDebugMask.data(), kDebugMask.size()));
        changed = true;
      } else if (envPair && equalFoldAscii(name, "key")) {
        continue;
      } else if (isSensitiveDebugName(name)) {
        m.value.SetString(rapidjson::StringRef(kDebugMask.data(), kDebugMask.size()));
        changed = true;
      } else {
        path.emplace_back(name);
        changed = redactDebugJSONAt(m.value, path) || changed;
        path.pop_back();
      }
    }
  } else if (value.IsArray()) {
    for (auto& e : value.GetArray()) changed = redactDebugJSONAt(e, path) || changed;
  }
  return changed;
}

std::string redactDebugText(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r' || text[i] == '&' || text[i] == ';') {
      if (i > start) fields.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string out(text);
  for (auto field : fields) {
    auto eq = field.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view before = field.substr(0, eq);
    if (!isSensitiveDebugName(trimSpace(before)) || eq + 1 == field.size()) continue;
    out = replaceAll(out, field, std::string(before) + "=" + std::string(kDebugMask));
  }
  return out;
}

std::string redactDebugBody(std::string_view contentType, std::string_view bytes) {
  if (bytes.empty()) return std::string(bytes);
  if (mediaType(contentType) == "application/json") {
    if (auto doc = decodeJSON(bytes)) {
      std::vector<std::string> path;
      // Re-encoded as a generic decode carries it: numbers as 64-bit floats, members sorted.
      if (redactDebugJSONAt(*doc, path)) return toJSON(*doc, JsonStyle::Compact, JsonNumbers::Float64);
    }
  }
  return redactDebugText(bytes);
}

std::string_view peekBody(std::string_view body, std::size_t limit) { return body.substr(0, limit + 1); }

void dumpBody(std::ostream& out, std::string_view prefix, std::string_view bytes, std::size_t limit) {
  if (bytes.empty()) return;
  if (bytes.size() > limit) {
    out << fmt::format("{} [body at least {} bytes, showing first {}]\n", prefix, bytes.size(), limit)
        << bytes.substr(0, limit) << '\n';
  } else {
    out << fmt::format("{} [body {} bytes]\n", prefix, bytes.size()) << bytes << '\n';
  }
}

}  // namespace ferno::http
