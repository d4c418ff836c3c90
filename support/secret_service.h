#pragma once
// The desktop's Secret Service (the OS keyring) through libsecret, loaded on first use like libcurl:
// libsecret brings GLib and GIO, which no invocation that stays away from the keyring should pay for.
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

// Stores `secret` under the item in the default collection, replacing a secret stored there. Fails
// with "store in keyring: <reason>" when no Secret Service answers or it refuses.
[[nodiscard]] Status secretStore(const SecretItem& item, std::string_view label, std::string_view secret);

// The secret stored under the item, or nothing when there is none. Fails with "read from keyring:
// <reason>".
[[nodiscard]] Result<std::optional<std::string>> secretLookup(const SecretItem& item);

// Removes the secret stored under the item; none there is no error. Fails with "delete from
// keyring: <reason>".
[[nodiscard]] Status secretClear(const SecretItem& item);

}  // namespace ferno
