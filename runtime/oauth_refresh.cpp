/*
 * Trades a stored OAuth refresh token for a new access token and saves the result.
 * refreshHostAuthIfNeeded acts before a request, when expiry is near; the callback made by
 * refreshAuthFunc acts when the client asks for a new credential later. Both lead to
 * refreshHostAuth, which sends the request and updates the keyring and the hosts file. As other
 * processes may refresh the same entry, the callback and the failure path read the store again and
 * take over a newer token found there.
 */
#include "runtime/oauth_refresh.h"

#include <chrono>

#include <rapidjson/document.h>

#include "config/host_secrets.h"
#include "http/body_encoding.h"
#include "http/client.h"
#include "http/redact.h"
#include "runtime/credentials.h"
#include "support/json_value.h"

namespace ferno::runtime {
namespace {

using config::HostEntry;
using namespace std::chrono_literals;

// A token that expires at 1060 is refreshed from 1000 on, so that it does not run out while a
// request is under way.
constexpr std::int64_t kRefreshAheadSeconds = 60;
constexpr auto kRefreshTimeout = 10s;

// The answer of the token-refresh endpoint.
struct oauthTokenResponse {
  std::string AccessToken;
  std::string RefreshToken;
  // Lifetime in seconds counted from the answer; zero or less means the expiry is not known.
  std::int64_t ExpiresIn = 0;
};

// Members of the wrong type fail, as a typed decode would; null leaves the zero value.
Result<oauthTokenResponse> decodeTokenResponse(std::string_view body) {
  auto doc = decodeJSON(body);
  if (!doc) return fail(doc.error());
  oauthTokenResponse out;
  // Leaves the access token empty, which refreshHostAuth then reports as missing.
  if (doc->IsNull()) return out;
  if (!doc->IsObject()) return fail("cannot decode a non-object value into the token response");
  // An absent or null member leaves `into` as it was and succeeds, so requiring a token is left to
  // the caller.
  auto readString = [&](const char* key, std::string& into) -> Status {
    const rapidjson::Value* v = findMember(*doc, key);
    if (v == nullptr || v->IsNull()) return {};
    if (!v->IsString()) return failf("{} is not a string", key);
    into = std::string(stringOf(*v));
    return {};
  };
  VORN_TRY(readString("access_token", out.AccessToken));
  VORN_TRY(readString("refresh_token", out.RefreshToken));
  if (const rapidjson::Value* v = findMember(*doc, "expires_in"); v != nullptr && !v->IsNull()) {
    // 3600 is accepted; 3600.5 or a quoted "3600" fails the whole answer.
    if (!v->IsInt64()) return fail("expires_in is not a 64-bit integer");
    out.ExpiresIn = v->GetInt64();
  }
  return out;
}

http::BodyValue refreshBody(const std::string& refreshToken) {
  rapidjson::Document doc(rapidjson::kObjectType);
  auto& alloc = doc.GetAllocator();
  // Passing the allocator copies the text into the document, so the body does not depend on
  // `refreshToken` staying alive. The explicit size makes the length independent of a terminating
  // zero.
  doc.AddMember("refresh_token", rapidjson::Value(refreshToken.c_str(), static_cast<rapidjson::SizeType>(refreshToken.size()), alloc),
                alloc);
  return http::JSONBody(std::move(doc));
}

}  // namespace

// Says whether a refresh is possible, not whether it is due: the manifest must name a refresh path
// and the entry must hold a refresh token.
bool canRefreshHostAuth(const Factory& f, const HostEntry& entry) {
  const auto& login = f.Manifest->Auth.Login;
  return login && !login->RefreshPath.empty() && !entry.OAuthRefreshToken.empty();
}

Result<HostEntry> refreshHostAuthIfNeeded(const Context& ctx, const Factory& f, std::string_view host,
                                          config::Hosts& hosts, bool insecure, const HostEntry& entry) {
  // An expiry of 0 means unknown; such a token is not refreshed ahead of time, only through the
  // callback.
  if (canRefreshHostAuth(f, entry) && entry.OAuthExpiresAt != 0 &&
      entry.OAuthExpiresAt <= ctx.clock().unixSeconds() + kRefreshAheadSeconds)
    return refreshHostAuth(ctx, f, host, hosts, insecure, entry);
  return entry;
}

Result<HostEntry> refreshHostAuth(const Context& ctx, const Factory& f, std::string_view host,
                                  config::Hosts& hosts, bool insecure, const HostEntry& entry) {
  const auto& manifest = f.Manifest;
  const auto& login = manifest->Auth.Login;
  // Needed although callers may have asked canRefreshHostAuth: the callback passes an entry read
  // again from the store, which may have lost its refresh token since.
  if (!login || login->RefreshPath.empty() || entry.OAuthRefreshToken.empty())
    return failf("refresh token unavailable; run `{} auth login --auth-type oauth --hostname {}`",
                 manifest->CLI.Name, http::redactHost(host));

  http::ClientOptions options;
  options.Insecure = insecure;
  options.Timeout = kRefreshTimeout;
  // The refresh token in the body must not be re-sent to wherever a redirect points.
  options.FollowRedirects = false;
  options.Transport = baseTransport(f);
  auto body = http::DoRaw(ctx, host, "POST", login->RefreshPath, refreshBody(entry.OAuthRefreshToken), options);
  if (!body) {
    // Another process may have used the refresh token first, after which a server can refuse it
    // here. The entry that process saved then replaces the error; without one, the original error
    // is returned.
    if (auto stored = refreshedByAnotherProcess(f, host, entry)) return *stored;
    return fail(body.error());
  }

  auto answer = decodeTokenResponse(*body);
  if (!answer) return fail(wrap(answer.error(), "decode refresh token response"));
  if (answer->AccessToken.empty()) return fail("refresh token response missing access_token");

  // Starts from the old entry so that its other settings survive.
  HostEntry updated = entry;
  updated.AuthType = "bearer";
  updated.OAuthToken = answer->AccessToken;
  // A server that does not issue a new refresh token leaves it out, and the old one remains in
  // use.
  if (!answer->RefreshToken.empty()) updated.OAuthRefreshToken = answer->RefreshToken;
  // At 1000 with a lifetime of 3600 this stores 4600; without a lifetime it stores 0, which turns
  // off refreshing ahead of time.
  updated.OAuthExpiresAt = answer->ExpiresIn > 0 ? ctx.clock().unixSeconds() + answer->ExpiresIn : 0;

  // The keyring holds the new secrets before the file says they changed.
  if (config::secretsInKeyring(updated)) VORN_TRY(config::storeKeyringSecrets(keyringOf(f), host, updated));
  // Also changes the caller's `hosts`, not just the file written by Save().
  hosts.Set(host, updated);
  VORN_TRY(hosts.Save());
  return updated;
}

std::optional<HostEntry> refreshedByAnotherProcess(const Factory& f, std::string_view host, const HostEntry& entry) {
  // Loaded afresh, because the caller's copy may date from before the other process saved.
  auto hosts = f.Hosts();
  if (!hosts) return std::nullopt;
  auto found = hosts->Get(host);
  if (!found) return std::nullopt;
  auto stored = config::withSecrets(keyringOf(f), host, std::move(*found));
  if (!stored || stored->AuthType != "bearer" || stored->OAuthToken.empty()) return std::nullopt;
  // One differing token is enough to count as newer. If both match, nobody has refreshed, and the
  // caller reports its own failure.
  if (stored->OAuthToken == entry.OAuthToken && stored->OAuthRefreshToken == entry.OAuthRefreshToken)
    return std::nullopt;
  return std::move(*stored);
}

// The returned function owns copies of all it needs and shares ownership of the factory, so it can
// outlive the command that made it.
http::RefreshAuthFunc refreshAuthFunc(std::shared_ptr<const Factory> f, std::string host, std::string tokenAtLoad,
                                      bool insecure) {
  return [f = std::move(f), host = std::move(host), tokenAtLoad = std::move(tokenAtLoad),
          insecure](const Context& ctx) -> Result<std::shared_ptr<const http::Authenticator>> {
    auto hosts = f->Hosts();
    if (!hosts) return fail(hosts.error());
    auto found = hosts->Get(host);
    if (!found) return fail(notAuthenticatedToHost(host));
    auto stored = config::withSecrets(keyringOf(*f), host, std::move(*found));
    if (!stored) return fail(stored.error());
    // Another process has already replaced the token this request was sent with.
    if (!stored->OAuthToken.empty() && stored->OAuthToken != tokenAtLoad) return NewAuthFromHost(*stored);
    // Uses the entry just read, not the one from loading time, so the refresh token sent is the
    // latest one stored.
    auto updated = refreshHostAuth(ctx, *f, host, *hosts, insecure, *stored);
    if (!updated) return fail(updated.error());
    return NewAuthFromHost(*updated);
  };
}

}  // namespace ferno::runtime
