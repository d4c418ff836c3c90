#include "config/host_secrets.h"

#include <fmt/format.h>

#include "config/active_manifest.h"

namespace ferno::config {
namespace {

constexpr SecretField kSecretFields[] = {
    {"oauth_token", &HostEntry::OAuthToken},
    {"oauth_refresh_token", &HostEntry::OAuthRefreshToken},
    {"api_key", &HostEntry::APIKey},
    {"basic_password", &HostEntry::BasicPassword},
};

SecretItem itemFor(std::string_view host, const SecretField& field) {
  return SecretItem{Active()->CLI.Name, {{"host", NormalizeHostname(host)}, {"key", field.key}}};
}

}  // namespace

std::span<const SecretField> secretFields() { return kSecretFields; }

Status storeKeyringSecrets(const SecretStore& keyring, std::string_view host, const HostEntry& entry) {
  for (const auto& field : kSecretFields) {
    const std::string& secret = entry.*field.member;
    const SecretItem item = itemFor(host, field);
    if (secret.empty()) {
      VORN_TRY(keyring.clear(item));
      continue;
    }
    const std::string label = fmt::format("{} {} for {}", Active()->CLI.Name, field.key, NormalizeHostname(host));
    // An error ends the loop at once, with the fields earlier in the table already written or
    // cleared.
    VORN_TRY(keyring.store(item, label, secret));
  }
  return {};
}

Status deleteKeyringSecrets(const SecretStore& keyring, std::string_view host) {
  for (const auto& field : kSecretFields) VORN_TRY(keyring.clear(itemFor(host, field)));
  return {};
}

Result<HostEntry> withSecrets(const SecretStore& keyring, std::string_view host, HostEntry entry) {
  if (!secretsInKeyring(entry)) return entry;
  for (const auto& field : kSecretFields) {
    auto found = keyring.lookup(itemFor(host, field));
    if (!found) return fail(found.error());
    // A lookup that succeeds without a value replaces whatever the file held with an empty string.
    entry.*field.member = found->value_or(std::string());
  }
  return entry;
}

}  // namespace ferno::config
