#pragma once
// The desktop's Secret Service (the OS keyring) through libsecret, loaded on first use like libcurl:
// libsecret brings GLib and GIO, which no invocation that stays away from the keyring should pay for.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/error.h"

namespace ferno {

// One item of the keyring: its schema name and the string attributes that find it.
struct SecretItem {
  std::string schema;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// A keyring: secrets found by schema and attributes.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Stores `secret` under the item, replacing a secret stored there. Fails with "store in keyring:
  // <reason>" when no Secret Service answers or it refuses.
  [[nodiscard]] virtual Status store(const SecretItem& item, std::string_view label, std::string_view secret) const = 0;
  // The secret stored under the item, or nothing when there is none. Fails with "read from keyring:
  // <reason>".
  [[nodiscard]] virtual Result<std::optional<std::string>> lookup(const SecretItem& item) const = 0;
  // Removes the secret stored under the item; none there is no error. Fails with "delete from
  // keyring: <reason>".
  [[nodiscard]] virtual Status clear(const SecretItem& item) const = 0;
};

// The desktop's Secret Service, in its default collection. Making it loads nothing; libsecret is
// loaded by the first call.
std::shared_ptr<const SecretStore> secretService();

}  // namespace ferno
