// The gateway's in-memory data, seeded the same way on every start and every reset.
#pragma once

#include "gateway/json.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ferno::gateway {

// Records by id; std::map keeps listings in a stable, sorted order.
using Records = std::map<std::string, Doc>;

// A base API and the APIs that are its versions.
struct VersionSet {
  std::string defaultVersion;
  std::vector<std::pair<std::string, std::string>> versions;  // version name, API id
};

// API definitions of one kind (classic, OAS or MCP proxy) with their version sets.
struct ApiCatalog {
  Records apis;
  std::map<std::string, VersionSet> versionSets;  // by base API id

  // The version set that `apiId` belongs to, as base or as version; null when none.
  const VersionSet* versionSetOf(const std::string& apiId) const;
  void forget(const std::string& apiId);
};

struct Certificate {
  std::string pem;
  std::string orgId;
  std::string fingerprint;
};

struct OAuthClientId {
  std::string apiId;
  std::string clientId;
  auto operator<=>(const OAuthClientId&) const = default;
};

struct Store;

// A long-running task: polled until --job-polls polls have seen it, then complete.
struct Job {
  std::string kind;
  int polls = 0;
  // Runs once when the task completes and gives the completion message; absent: a hot reload.
  std::function<std::string(Store&)> complete{};
  std::string result{};  // the completion message, once complete
};

struct Store {
  Records keys;
  Records orgKeys;
  Records policies;
  ApiCatalog classic;
  ApiCatalog oas;
  ApiCatalog mcps;
  std::map<OAuthClientId, Doc> oauthClients;
  std::map<std::string, std::vector<Doc>> tokens;  // by client id, in issue order
  std::map<std::string, Certificate> certs;
  std::map<std::string, Job> jobs;
  int reloads = 0;
  std::map<std::string, int> counters;  // per kind, for deterministic new ids

  // The store as it is on start-up.
  static Store seeded();
  // A new deterministic id of the given kind: 24 hexadecimal digits, like the gateway's object ids.
  std::string nextId(const std::string& kind);
  int next(const std::string& kind);
};

// Fixed clock of the stand-in, so answers never change between runs.
inline constexpr const char* kFixedTime = "2024-01-01T00:00:00Z";
inline constexpr long long kFixedEpoch = 1704067200;

std::string keyHash(const std::string& keyId);
std::string sha256Hex(const std::string& data);

}  // namespace ferno::gateway
