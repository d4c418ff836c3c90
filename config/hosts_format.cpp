#include "config/hosts_format.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "config/yaml_decode.h"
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

void addString(std::string& out, std::string_view key, const std::string& value) {
  if (value.empty()) return;
  out.append("    ").append(key).append(": ").append(yamlScalar(value)).append("\n");
}

std::string entryBody(const HostEntry& e) {
  std::string out;
  addString(out, "auth_type", e.AuthType);
  addString(out, "login_type", e.LoginType);
  addString(out, "login_provider", e.LoginProvider);
  addString(out, "user", e.User);
  addString(out, "oauth_token", e.OAuthToken);
  addString(out, "oauth_refresh_token", e.OAuthRefreshToken);
  if (e.OAuthExpiresAt != 0) out += fmt::format("    oauth_expires_at: {}\n", e.OAuthExpiresAt);
  addString(out, "api_key", e.APIKey);
  addString(out, "api_key_header", e.APIKeyHeader);
  addString(out, "basic_user", e.BasicUser);
  addString(out, "basic_password", e.BasicPassword);
  if (e.Insecure) out += "    insecure: true\n";
  return out;
}

HostEntry decodeEntry(const YAML::Node& n) {
  requireMapping(n, "HostEntry");
  HostEntry e;
  e.AuthType = readField(n, "auth_type", readString);
  e.LoginType = readField(n, "login_type", readString);
  e.LoginProvider = readField(n, "login_provider", readString);
  e.User = readField(n, "user", readString);
  e.OAuthToken = readField(n, "oauth_token", readString);
  e.OAuthRefreshToken = readField(n, "oauth_refresh_token", readString);
  e.OAuthExpiresAt = readField(n, "oauth_expires_at", readInt64);
  e.APIKey = readField(n, "api_key", readString);
  e.APIKeyHeader = readField(n, "api_key_header", readString);
  e.BasicUser = readField(n, "basic_user", readString);
  e.BasicPassword = readField(n, "basic_password", readString);
  e.Insecure = readField(n, "insecure", readBool);
  return e;
}

}  // namespace

std::string serializeHosts(const std::map<std::string, HostEntry>& entries) {
  if (entries.empty()) return "{}\n";
  std::string out;
  for (const auto& [name, entry] : entries) {
    std::string body = entryBody(entry);
    out += yamlScalar(name);
    if (body.empty()) out += ": {}\n";
    else out.append(":\n").append(body);
  }
  return out;
}

Result<std::vector<std::pair<std::string, HostEntry>>> parseHosts(std::string_view text) {
  // A save could not write such bytes back (two keys could become one), so the file is refused
  // before anything is taken from it.
  if (auto bad = firstInvalidUTF8(text)) {
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(*bad), '\n') + 1;
    return failf("yaml: line {}: invalid UTF-8", line);
  }
  try {
    YAML::Node root = YAML::Load(std::string(text));
    requireMapping(root, "map[string]HostEntry");
    std::vector<std::pair<std::string, HostEntry>> out;
    if (absent(root)) return out;
    for (const auto& kv : root) {
      std::string host = readString(kv.first);
      try {
        out.emplace_back(host, decodeEntry(kv.second));
      } catch (YamlTypeError& e) {
        e.nameKey(host);
        throw;
      }
    }
    return out;
  } catch (const std::exception& e) {
    return fail(yamlErrorText(e));
  }
}

}  // namespace ferno::config
