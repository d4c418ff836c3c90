#include "config/host_secrets.h"

#include <fmt/format.h>

#include "config/active_manifest.h"
#include "support/secret_service.h"

namespace ferno::config {
namespace {

constexpr SecretField kSecretFields[] = {
    {"oauth_token", &HostEntry::OAuthToken},
    {"oauth_refresh_token", &HostEntry::OAuthRefreshToken},
    {"api_key", &HostEntry::APIKey},
    {"basic_password", &HostEntry::BasicPassword},
};

// Items are found by the program's name as schema, the normalised host and the secret's file key.
SecretItem itemFor(std::string_view host, const SecretField& field) {
  return SecretItem{Active()->CLI.Name, {{"host", NormalizeHostname(host)}, {"key", field.key}}};
}

}  // namespace

std::span<const SecretField> secretFields() { return kSecretFields; }

Status storeKeyringSecrets(std::string_view host, const HostEntry& entry) {
  for (const auto& field : kSecretFields) {
    const std::string& secret = entry.*field.member;
    const SecretItem item = itemFor(host, field);
    if (secret.empty()) {
      VORN_TRY(secretClear(item));
      continue;
    }
    const std::string label = fmt::format("{} {} for {}", Active()->CLI.Name, field.key, NormalizeHostname(host));
    VORN_TRY(secretStore(item, label, secret));
  }
  return {};
}

Status deleteKeyringSecrets(std::string_view host) {
  for (const auto& field : kSecretFields) VORN_TRY(secretClear(itemFor(host, field)));
  return {};
}

Result<HostEntry> withSecrets(std::string_view host, HostEntry entry) {
  if (!secretsInKeyring(entry)) return entry;
  for (const auto& field : kSecretFields) {
    auto found = secretLookup(itemFor(host, field));
    if (!found) return fail(found.error());
    entry.*field.member = found->value_or(std::string());
  }
  return entry;
}

}  // namespace ferno::config
