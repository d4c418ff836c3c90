#pragma once
// The per-user hosts file: one stored credential per API host, keyed by normalised host name.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace ferno::config {

// One host's stored credential. Empty, zero and false fields are not written to the file.
struct HostEntry {
  std::string AuthType{};  // "bearer", "apikey" or "basic"; empty reads as bearer
  std::string LoginType{};
  std::string LoginProvider{};
  std::string User{};
  std::string OAuthToken{};
  std::string OAuthRefreshToken{};
  std::int64_t OAuthExpiresAt = 0;  // seconds since 1970-01-01 UTC; 0: no expiry recorded
  std::string APIKey{};
  std::string APIKeyHeader{};  // empty: "X-API-Key"
  std::string BasicUser{};
  std::string BasicPassword{};
  bool Insecure = false;
  std::string SecretStore{};  // "keyring": the secret fields live in the OS keyring, not in the file
  bool Default = false;       // the host used when several are stored and none is named

  bool operator==(const HostEntry&) const = default;
};

// Trims white space and trailing "/", and drops a leading "https://" (the default scheme); an
// "http://" prefix is kept. Port, path and letter case are left as they are.
std::string NormalizeHostname(std::string_view name);

class Hosts;
Result<Hosts> LoadHosts();
// Loads the hosts file at an explicit path (LoadHosts uses hostsPath()).
Result<Hosts> loadHostsAt(const std::string& path);

// The hosts file is read whole; one larger than this is refused with an error.
inline constexpr std::size_t kMaxHostsFileBytes = std::size_t{4} << 20;

// The loaded hosts file. Get, Set, Delete and Names work in memory; only Save writes.
class Hosts {
 public:
  std::optional<HostEntry> Get(std::string_view name) const;
  void Set(std::string_view name, HostEntry entry);
  bool Delete(std::string_view name);
  // All stored names, ascending by bytes.
  std::vector<std::string> Names() const;
  // Writes the entries set or deleted through this table into the file as it is now, so what other
  // processes saved since the load is kept: under an exclusive lock on "<path>.lock" the file is
  // read again, changed, and replaced atomically (directory 0700, file 0600). Temporary files that
  // interrupted saves left behind are removed. The table in memory is not changed.
  Status Save() const;

  const std::string& path() const { return path_; }
  const std::map<std::string, HostEntry>& entries() const { return entries_; }

 private:
  friend Result<Hosts> loadHostsAt(const std::string& path);
  explicit Hosts(std::string path) : path_(std::move(path)) {}

  std::map<std::string, HostEntry> entries_{};
  std::set<std::string> changed_{};  // names set or deleted since the load
  std::string path_{};
};

}  // namespace ferno::config
