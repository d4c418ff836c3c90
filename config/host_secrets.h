#pragma once
// The secrets of a host entry kept in the OS keyring instead of the hosts file: the entry in the file
// says so with `secret_store: keyring` and holds everything else.
#include <span>
#include <string>
#include <string_view>

#include "config/hosts.h"
#include "support/error.h"
#include "support/secret_service.h"

namespace ferno::config {

// The value of HostEntry::SecretStore for secrets in the OS keyring.
inline constexpr std::string_view kKeyringStore = "keyring";

inline bool secretsInKeyring(const HostEntry& entry) { return entry.SecretStore == kKeyringStore; }

// One secret field of an entry and its key in the hosts file (also its name in the keyring).
struct SecretField {
  const char* key;
  std::string HostEntry::*member;
};

// The token, refresh token, API key and basic password.
std::span<const SecretField> secretFields();

// Items are found by the active manifest's program name as schema, the normalised host, and the
// secret's key in the hosts file.

// Writes each non-empty secret of `entry` to the keyring under the host and removes the empty ones
// there, so no secret of an earlier login is left behind. Fails when no Secret Service answers.
[[nodiscard]] Status storeKeyringSecrets(const SecretStore& keyring, std::string_view host, const HostEntry& entry);

// Removes every secret of the host from the keyring.
[[nodiscard]] Status deleteKeyringSecrets(const SecretStore& keyring, std::string_view host);

// The entry with its secrets: unchanged when they are in the file; read from the keyring (a secret
// missing there stays empty) when the entry says they live there.
[[nodiscard]] Result<HostEntry> withSecrets(const SecretStore& keyring, std::string_view host, HostEntry entry);

}  // namespace ferno::config
