/*
 * Builds the data a new store starts with and makes its ids and hashes. Store::seeded runs the
 * seed functions over an empty store; ids come from counters and hashes, not from a clock or
 * random source, so the same calls give the same ids in every run. The seeds refer to one another
 * by id: keys name APIs and policies, OAuth clients name an API and a policy, and token lists hang
 * on client ids. Renaming a seed therefore means changing each mention of it.
 */
#include "gateway/store.h"

#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>

namespace ferno::gateway {

namespace {

// FNV-1a: XOR in a byte, then multiply, wrapping modulo 2^64. Reading bytes as unsigned char keeps
// values from 0x80 up from being sign-extended. Another seed gives another hash of the same text,
// which nextId relies on. Empty text returns the seed itself.
uint64_t fnv1a(const std::string& text, uint64_t seed = 1469598103934665603ULL) {
  uint64_t hash = seed;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Keeps the low digits: 0x1a2b with 8 digits is padded to "0000000000001a2b" and cut to
// "00001a2b". digits must lie between 0 and 16. The buffer holds 16 digits and the terminator.
std::string hex64(uint64_t value, int digits) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
  return std::string(buffer).substr(16 - digits);
}

// Store::seeded hashes this text as it stands, line breaks included, so changing any character
// changes the certificate's key in the store.
const char* kSeedPem =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBszCCAVmgAwIBAgIUVm9ybiBzdGFuZC1pbiBnYXRld2F5MAoGCCqGSM49BAMC\n"
    "MBcxFTATBgNVBAMMDFZvcm4gVGVzdCBDQTAeFw0yNDAxMDEwMDAwMDBaFw0zNDAx\n"
    "-----END CERTIFICATE-----\n";

// The two keys are made to differ: k1 has a quota partly used (9250 of 10000 left), policies, a
// tag and metadata; k2 has an expiry, no quota figures and empty lists. The organisation's key
// goes into a map of its own.
void seedKeys(Store& s) {
  s.keys.emplace("k1", literal(R"({
    "org_id": "default", "alias": "first key", "allowance": 1000, "rate": 1000, "per": 60,
    "throttle_interval": -1, "throttle_retry_limit": -1, "max_query_depth": -1, "expires": 0,
    "quota_max": 10000, "quota_remaining": 9250, "quota_renewal_rate": 3600, "quota_renews": 1704070800,
    "access_rights": {"httpbin": {"api_id": "httpbin", "api_name": "HTTP Bin", "versions": ["Default"], "allowed_urls": []}},
    "apply_policies": ["default", "gold"], "tags": ["team-a"], "meta_data": {"owner": "alice"},
    "is_inactive": false, "hmac_enabled": false, "enable_detailed_recording": false,
    "date_created": "2024-01-01T00:00:00Z", "last_updated": "1704067200"})"));
  s.keys.emplace("k2", literal(R"({
    "org_id": "default", "alias": "second key", "allowance": 100, "rate": 100, "per": 1,
    "throttle_interval": -1, "throttle_retry_limit": -1, "max_query_depth": -1, "expires": 1735689600,
    "quota_max": -1, "quota_remaining": -1, "quota_renewal_rate": -1, "quota_renews": 0,
    "access_rights": {"echo": {"api_id": "echo", "api_name": "Echo", "versions": ["Default"], "allowed_urls": []}},
    "apply_policies": [], "tags": [], "meta_data": {},
    "is_inactive": false, "hmac_enabled": false, "enable_detailed_recording": true,
    "date_created": "2024-01-01T00:00:00Z", "last_updated": "1704067200"})"));
  s.orgKeys.emplace("default", literal(R"({
    "org_id": "default", "allowance": 100000, "rate": 100000, "per": 60, "expires": 0,
    "quota_max": 100000, "quota_remaining": 99000, "quota_renewal_rate": 86400, "quota_renews": 1704153600,
    "apply_policies": [], "access_rights": {}, "tags": [], "meta_data": {},
    "date_created": "2024-01-01T00:00:00Z", "last_updated": "1704067200"})"));
}

// The map keys repeat the "id" inside each document and must agree with it, because getPolicy
// looks up by map key while clients read the document. "gold" differs from "default" in its
// limits, partitions and empty access rights.
void seedPolicies(Store& s) {
  s.policies.emplace("default", literal(R"({
    "_id": "65920080a1b2c3d4e5f60001", "id": "default", "name": "Default policy", "org_id": "default",
    "active": true, "is_inactive": false, "rate": 1000, "per": 60, "quota_max": -1, "quota_renewal_rate": -1,
    "throttle_interval": -1, "throttle_retry_limit": -1, "max_query_depth": -1, "key_expires_in": 0,
    "hmac_enabled": false, "enable_http_signature_validation": false,
    "access_rights": {"httpbin": {"api_id": "httpbin", "api_name": "HTTP Bin", "versions": ["Default"], "allowed_urls": []}},
    "partitions": {"quota": false, "rate_limit": false, "complexity": false, "acl": false, "per_api": false},
    "tags": ["default", "bronze"], "meta_data": {}, "last_updated": "1704067200"})"));
  s.policies.emplace("gold", literal(R"({
    "_id": "65920080a1b2c3d4e5f60002", "id": "gold", "name": "Gold tier", "org_id": "default",
    "active": true, "is_inactive": false, "rate": 10000, "per": 60, "quota_max": 1000000, "quota_renewal_rate": 2592000,
    "throttle_interval": -1, "throttle_retry_limit": -1, "max_query_depth": -1, "key_expires_in": 0,
    "hmac_enabled": true, "enable_http_signature_validation": false,
    "access_rights": {},
    "partitions": {"quota": true, "rate_limit": true, "complexity": false, "acl": false, "per_api": false},
    "tags": ["gold"], "meta_data": {"tier": "gold"}, "last_updated": "1704067200"})"));
}

// Fills the varying members of a fixed definition. The API id also serves as the slug.
Doc classicApi(const char* apiId, const char* name, const char* listenPath, bool internal) {
  Doc doc = literal(R"({
    "name": "", "id": "", "api_id": "", "org_id": "default", "slug": "", "active": true, "internal": false,
    "use_keyless": false, "use_standard_auth": true, "use_oauth2": false, "enable_jwt": false,
    "auth": {"auth_header_name": "Authorization", "use_param": false, "use_cookie": false},
    "proxy": {"listen_path": "", "target_url": "http://upstream.test/", "strip_listen_path": true, "preserve_host_header": false},
    "version_data": {"not_versioned": true, "default_version": "", "versions": {"Default": {"name": "Default"}}},
    "allowed_ips": ["127.0.0.1", "10.0.0.0/8"], "enable_ip_whitelisting": false,
    "base_identity_provided_by": "", "certificate_pinning_disabled": false,
    "enable_batch_request_support": true, "expiration": "", "tags": [], "is_oas": false})");
  auto& a = doc.GetAllocator();
  setString(doc, "name", name, a);
  // 16 hash digits plus 8 fixed ones make 24 characters, the same length as the "_id" of the
  // seeded policies. Derived from the API id alone, so it is the same in every run.
  setString(doc, "id", hex64(fnv1a(apiId), 16) + "00000001", a);
  setString(doc, "api_id", apiId, a);
  setString(doc, "slug", apiId, a);
  setMember(doc, "internal", Value(internal), a);
  // The nested object takes the outer document's allocator, since its memory belongs to that
  // document.
  setString(doc["proxy"], "listen_path", listenPath, a);
  return doc;
}

// The title is written in two places, and the id sits inside the "x-vorn-api-gateway" block
// instead of at the top level. The members reached by index must exist in the template, as
// RapidJSON asserts on a missing one.
Doc oasApi(const char* apiId, const char* title, const char* listenPath) {
  Doc doc = literal(R"({
    "openapi": "3.0.3", "info": {"title": "", "version": "1.0.0"},
    "paths": {"/items": {"get": {"operationId": "listItems", "responses": {"200": {"description": "OK"}}}}},
    "x-vorn-api-gateway": {"info": {"id": "", "name": "", "state": {"active": true}},
      "server": {"listenPath": {"value": "", "strip": true}}, "upstream": {"url": "http://upstream.test/"}}})");
  auto& a = doc.GetAllocator();
  setString(doc["info"], "title", title, a);
  setString(doc["x-vorn-api-gateway"]["info"], "id", apiId, a);
  setString(doc["x-vorn-api-gateway"]["info"], "name", title, a);
  setString(doc["x-vorn-api-gateway"]["server"]["listenPath"], "value", listenPath, a);
  return doc;
}

// Fills three separate catalogs, one per kind of API. Each map key equals the id written into its
// document.
void seedApis(Store& s) {
  s.classic.apis.emplace("httpbin", classicApi("httpbin", "HTTP Bin", "/httpbin/", false));
  s.classic.apis.emplace("httpbin-v2", classicApi("httpbin-v2", "HTTP Bin v2", "/httpbin-v2/", true));
  s.classic.apis.emplace("echo", classicApi("echo", "Echo", "/echo/", false));
  // The set is stored under its base API, which is also listed as version v1. Both ids on the
  // right are APIs of the same catalog; "echo" belongs to no set.
  s.classic.versionSets["httpbin"] = VersionSet{"v1", {{"v1", "httpbin"}, {"v2", "httpbin-v2"}}};

  s.oas.apis.emplace("petstore", oasApi("petstore", "Petstore", "/petstore/"));
  s.oas.apis.emplace("petstore-v2", oasApi("petstore-v2", "Petstore v2", "/petstore-v2/"));
  s.oas.versionSets["petstore"] = VersionSet{"v1", {{"v1", "petstore"}, {"v2", "petstore-v2"}}};

  s.mcps.apis.emplace("weather", oasApi("weather", "Weather MCP", "/weather-mcp/"));
}

// Both clients belong to "httpbin". The key pair repeats the "api_id" and "client_id" of the
// document, and the token lists below use the same client ids.
void seedOAuth(Store& s) {
  s.oauthClients.emplace(OAuthClientId{"httpbin", "client-1"}, literal(R"({
    "client_id": "client-1", "secret": "Y2rgID12BTZus9UvdoQ7", "redirect_uri": "http://localhost:8080/callback",
    "policy_id": "default", "description": "Demo web app", "meta_data": {"team": "a"}, "api_id": "httpbin"})"));
  s.oauthClients.emplace(OAuthClientId{"httpbin", "client-2"}, literal(R"({
    "client_id": "client-2", "secret": "Y2bzFB88LLJbh0XkwfP4", "redirect_uri": "http://localhost:9090/callback",
    "policy_id": "gold", "description": "Batch job", "meta_data": {}, "api_id": "httpbin"})"));
  // 25 live tokens make three pages of ten; client-2 holds two lapsed tokens and one live one.
  for (int i = 1; i <= 25; ++i) {
    Doc token(rapidjson::kObjectType);
    char code[32];
    // Padding to three digits keeps the codes equally long, as in "tok-client-1-007".
    std::snprintf(code, sizeof code, "tok-client-1-%03d", i);
    setString(token, "code", code, token.GetAllocator());
    // Expiries run from 3600 to 90000 seconds after the fixed epoch, so a purge of lapsed tokens
    // leaves all 25 in place.
    setMember(token, "expires", Value(static_cast<int64_t>(kFixedEpoch + 3600LL * i)), token.GetAllocator());
    s.tokens["client-1"].push_back(std::move(token));
  }
  for (long long expires : {kFixedEpoch - 7200, kFixedEpoch - 60, kFixedEpoch + 600}) {
    Doc token(rapidjson::kObjectType);
    // Numbers the tokens by the current length of the list, which the index operator creates empty
    // on the first pass: 1, 2, then 3.
    setString(token, "code", "tok-client-2-" + std::to_string(s.tokens["client-2"].size() + 1), token.GetAllocator());
    setMember(token, "expires", Value(static_cast<int64_t>(expires)), token.GetAllocator());
    s.tokens["client-2"].push_back(std::move(token));
  }
}

}  // namespace

// Finds the set by its base or by any of its versions: "httpbin-v2" leads to the set stored under
// "httpbin". The pointer is into the map and holds only until that set is erased; nullptr means
// the API is in no set.
const VersionSet* ApiCatalog::versionSetOf(const std::string& apiId) const {
  for (const auto& [base, set] : versionSets) {
    bool found = base == apiId;
    for (const auto& version : set.versions) found = found || version.second == apiId;
    if (found) return &set;
  }
  return nullptr;
}

// Removes the API, the set based on it and its place in other sets. Forgetting "httpbin-v2" leaves
// the "httpbin" set with v1 only; forgetting "httpbin" drops the whole set, while "httpbin-v2"
// stays as an API. An unknown id changes nothing.
void ApiCatalog::forget(const std::string& apiId) {
  apis.erase(apiId);
  versionSets.erase(apiId);
  for (auto& [base, set] : versionSets) {
    std::erase_if(set.versions, [&](const auto& version) { return version.second == apiId; });
  }
}

Store Store::seeded() {
  Store s;
  seedKeys(s);
  seedPolicies(s);
  seedApis(s);
  seedOAuth(s);
  // The key is the organisation id followed directly by the 64 hex digits of the hash, and the
  // record repeats both parts.
  s.certs["default" + sha256Hex(kSeedPem)] = Certificate{kSeedPem, "default", sha256Hex(kSeedPem)};
  return s;
}

// A kind not seen before starts at 0, so its first number is 1. Kinds count separately, and the
// counters are part of the store, so a new store starts over.
int Store::next(const std::string& kind) { return ++counters[kind]; }

// Hashes a text such as "policy:1" with two different seeds and joins 16 digits of one to 8 of the
// other, giving 24 hex digits.
std::string Store::nextId(const std::string& kind) {
  std::string seed = kind + ":" + std::to_string(next(kind));
  return hex64(fnv1a(seed), 16) + hex64(fnv1a(seed, 0x9e3779b97f4a7c15ULL), 8);
}

// Depends on the key id alone, so the same key has the same 16-digit hash in every run.
std::string keyHash(const std::string& keyId) { return hex64(fnv1a(keyId), 16); }

// The 32-byte digest becomes 64 lower-case hex digits. pair has room for two digits and the
// terminator that snprintf writes.
std::string sha256Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  std::string out;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    out += pair;
  }
  return out;
}

}  // namespace ferno::gateway
