#include "config/hosts_format.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "config/host_secrets.h"
#include "config/yaml_decode.h"
#include "support/text.h"
#include "support/utf8.h"
#include "support/yaml_writer.h"

namespace ferno::config {
namespace {

// The offset of the first byte that is not valid UTF-8.
std::optional<std::size_t> firstInvalidUTF8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto d = utf8::decode(text, i);
    if (d.rune == utf8::kRuneError && d.size == 1) return i;
    i += d.size;
  }
  return std::nullopt;
}

using namespace yamldecode;

// The keys of an entry in the order they are written; reading and writing share the list.
const FieldOf<HostEntry> kEntryFields[] = {
    {"auth_type", &HostEntry::AuthType},
    {"login_type", &HostEntry::LoginType},
    {"login_provider", &HostEntry::LoginProvider},
    {"user", &HostEntry::User},
    {"oauth_token", &HostEntry::OAuthToken},
    {"oauth_refresh_token", &HostEntry::OAuthRefreshToken},
    {"oauth_expires_at", &HostEntry::OAuthExpiresAt},
    {"api_key", &HostEntry::APIKey},
    {"api_key_header", &HostEntry::APIKeyHeader},
    {"basic_user", &HostEntry::BasicUser},
    {"basic_password", &HostEntry::BasicPassword},
    {"insecure", &HostEntry::Insecure},
    {"secret_store", &HostEntry::SecretStore},
    {"default", &HostEntry::Default},
};

// An entry whose secrets live in the keyring never writes them to the file, whatever it holds.
bool leftOut(const HostEntry& e, const char* key) {
  if (!secretsInKeyring(e)) return false;
  for (const auto& secret : secretFields())
    if (std::string_view(secret.key) == key) return true;
  return false;
}

// The value as written, or "" for an empty, zero or false one, which is left out.
template <class V>
std::string valueText(const V& value) {
  if constexpr (std::is_same_v<V, std::string>) return value.empty() ? std::string() : yamlScalar(value);
  else if constexpr (std::is_same_v<V, std::int64_t>) return value == 0 ? std::string() : fmt::format("{}", value);
  else if constexpr (std::is_same_v<V, bool>) return value ? "true" : "";
  else return {};  // an entry has no list or map fields
}

std::string entryBody(const HostEntry& e) {
  std::string out;
  for (const auto& f : kEntryFields) {
    if (leftOut(e, f.key)) continue;
    const std::string text = std::visit([&](auto member) { return valueText(e.*member); }, f.member);
    if (!text.empty()) out.append("    ").append(f.key).append(": ").append(text).append("\n");
  }
  return out;
}

HostEntry decodeEntry(const YamlNode& n) {
  HostEntry e;
  readFields(n, "HostEntry", e, kEntryFields);
  return e;
}

}  // namespace

std::string serializeHosts(const std::map<std::string, HostEntry>& entries) {
  if (entries.empty()) return "{}\n";
  std::string out;
  for (const auto& [name, entry] : entries) {
    std::string body = entryBody(entry);
    const std::string key = yamlScalar(name);
    // A key of over 1024 characters cannot stand before its colon (readers refuse it there); it is
    // written as an explicit key instead, so that the file reads back.
    if (key.size() > 1024) out.append("? ").append(key).append("\n");
    else out += key;
    if (body.empty()) out += ": {}\n";
    else out.append(":\n").append(body);
  }
  return out;
}

Result<std::vector<std::pair<std::string, HostEntry>>> parseHosts(std::string_view text) {
  // A save could not write such bytes back (two keys could become one), so the file is refused
  // before anything is taken from it.
  if (auto bad = firstInvalidUTF8(text)) {
    return failf("yaml: line {}: invalid UTF-8", lineNumberAt(text, *bad));
  }
  auto doc = YamlDocument::parse(text);
  if (!doc) return fail(doc.error());
  try {
    const YamlNode& root = doc->root();
    requireMapping(root, "map[string]HostEntry");
    std::vector<std::pair<std::string, HostEntry>> out;
    if (absent(root)) return out;
    for (const auto& [key, value] : root.members) {
      std::string host = readString(*key);
      try {
        out.emplace_back(host, decodeEntry(*value));
      } catch (YamlTypeError& e) {
        e.nameKey(host);
        throw;
      }
    }
    return out;
  } catch (const std::exception& e) {  // a YamlTypeError, or whatever else a decoder meets
    return fail(Error(e.what()));
  }
}

}  // namespace ferno::config
