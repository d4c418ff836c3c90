#pragma once
// Refresh of stored OAuth access tokens: ahead of expiry before a request, and once after a 401
// through the transport's callback. The hosts file is shared between processes without a lock, so
// both paths reread it to pick up a token another process has stored meanwhile.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/hosts.h"
#include "http/client_options.h"
#include "support/context.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno::runtime {

// Each function takes the manifest, the hosts store and the transport from `f`.

// The manifest has an auth.login block with a refresh_path, and the entry has a refresh token.
bool canRefreshHostAuth(const Factory& f, const config::HostEntry& entry);

// Refreshes when canRefreshHostAuth holds and the recorded expiry is at most 60 seconds away (or
// past); otherwise returns the entry unchanged. An entry without a recorded expiry is never
// refreshed ahead of time.
Result<config::HostEntry> refreshHostAuthIfNeeded(const Context& ctx, const Factory& f, std::string_view host,
                                                  config::Hosts& hosts, bool insecure,
                                                  const config::HostEntry& entry);

// POSTs {"refresh_token": ...} to the manifest's refresh_path on the host, stores the new token in
// `hosts` and saves the file. When the request fails but another process has stored a new token
// meanwhile, that stored entry is the result.
Result<config::HostEntry> refreshHostAuth(const Context& ctx, const Factory& f, std::string_view host,
                                          config::Hosts& hosts,
                                          bool insecure, const config::HostEntry& entry);

// The entry now stored for the host, when it is a bearer entry with a token whose token or refresh
// token differs from `entry`'s.
std::optional<config::HostEntry> refreshedByAnotherProcess(const Factory& f, std::string_view host,
                                                           const config::HostEntry& entry);

// The callback the transport calls after a 401: uses a token another process stored since
// `tokenAtLoad` was read, else refreshes. It keeps `f` alive.
http::RefreshAuthFunc refreshAuthFunc(std::shared_ptr<const Factory> f, std::string host, std::string tokenAtLoad,
                                      bool insecure);

}  // namespace ferno::runtime
