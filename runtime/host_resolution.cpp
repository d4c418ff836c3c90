/*
 * Decides which host a command talks to and builds client options carrying that host's credential.
 * Both public loaders run loadHostOptions and differ only in the Tolerance they pass. A token from
 * the environment ends the work early; otherwise the stored entry is completed from the keyring,
 * refreshed when that is allowed and due, and turned into an authenticator.
 */
#include "runtime/host_resolution.h"

#include <cstdlib>

#include "cli/global_flags.h"
#include "config/host_secrets.h"
#include "config/hosts.h"
#include "http/redact.h"
#include "runtime/credentials.h"
#include "runtime/oauth_refresh.h"
#include "support/env.h"
#include "support/quote.h"

namespace ferno::runtime {
namespace {

// Strict returns a failure to load the credential; Public carries on without one. Neither hides a
// failure to resolve the host.
enum class Tolerance { Strict, Public };

Result<HostClientOptions> loadHostOptions(const cli::Command& cmd, const std::shared_ptr<const Factory>& f,
                                          std::string_view defaultHostname, bool allowRefresh, Tolerance tolerance) {
  const bool lenient = tolerance == Tolerance::Public;
  auto host = resolveHost(cmd, *f, defaultHostname);
  if (!host) return fail(host.error());
  HostClientOptions out{*host, {}};
  out.Client.Transport = baseTransport(*f);

  // A token from the environment replaces whatever is stored: no refresh, no second try after a 401.
  // The file then only says whether the host skips certificate checks.
  if (const std::string token = envToken(*f); !token.empty()) {
    out.Client.Auth = std::make_shared<const http::BearerAuth>(token);
    out.Client.Insecure = cli::globalFlags(cmd).insecure;
    // An unreadable hosts file or a host without an entry is ignored here, so an environment token
    // works before any login.
    if (auto hosts = f->Hosts())
      if (auto stored = hosts->Get(*host)) out.Client.Insecure = out.Client.Insecure || stored->Insecure;
    return out;
  }

  auto hosts = f->Hosts();
  if (!hosts) {
    if (lenient) return out;
    return fail(hosts.error());
  }
  auto stored = hosts->Get(*host);
  if (!stored) {
    if (lenient) {
      out.Client.Insecure = cli::globalFlags(cmd).insecure;
      return out;
    }
    return fail(notAuthenticatedToHost(*host));
  }

  // Consumes `*stored`; from here on only `entry` holds the host's data.
  auto withSecrets = config::withSecrets(keyringOf(*f), *host, std::move(*stored));
  if (!withSecrets) {
    if (lenient) return HostClientOptions{*host, {}};
    return fail(withSecrets.error());
  }
  config::HostEntry entry = std::move(*withSecrets);
  // The flag can add skipping of verification but cannot cancel a stored choice.
  const bool insecure = entry.Insecure || cli::globalFlags(cmd).insecure;
  if (allowRefresh) {
    // Works on the `hosts` loaded above, which a refresh changes and saves. When the refresh fails
    // in the lenient case, `entry` keeps its old token and that one is still sent.
    auto refreshed = refreshHostAuthIfNeeded(cmd.context(), *f, *host, *hosts, insecure, entry);
    if (refreshed) entry = std::move(*refreshed);
    else if (!lenient) return fail(refreshed.error());
  }

  auto auth = NewAuthFromHost(entry);
  if (!auth) {
    if (lenient) return out;
    return fail(auth.error());
  }
  out.Client.Auth = std::move(*auth);
  out.Client.Insecure = insecure;
  // Passes the token as it is after any refresh above, so the callback can later tell whether
  // another process has replaced it. Without a refresh path or refresh token no callback is set.
  if (allowRefresh && canRefreshHostAuth(*f, entry))
    out.Client.RefreshAuth = refreshAuthFunc(f, *host, entry.OAuthToken, insecure);
  return out;
}

}  // namespace

Result<std::string> resolveHost(const cli::Command& cmd, const Factory& f, std::string_view defaultHostname) {
  if (const std::string& flag = cli::globalFlags(cmd).hostname; !flag.empty()) return config::NormalizeHostname(flag);
  const auto& manifest = f.Manifest;
  if (auto env = envValue(manifest->CLI.HostEnv); !env.empty()) return config::NormalizeHostname(env);
  // Unlike the flag and the variable, a default that normalises to nothing does not end the
  // search; the stored hosts are tried next.
  if (auto def = config::NormalizeHostname(defaultHostname); !def.empty()) return def;

  auto hosts = f.Hosts();
  if (!hosts) return fail(hosts.error());
  auto names = hosts->Names();
  if (names.empty()) return fail(NewNotAuthenticatedError());
  // A single stored host is used whether or not it is marked as default.
  if (names.size() == 1) return names.front();
  // The first marked host in the order of Names() wins. The unchecked Get() relies on the names
  // coming from this same `hosts` object.
  for (const auto& name : names)
    if (hosts->Get(name)->Default) return name;
  return failf("multiple hosts configured ({}); specify --hostname or ${}", bracketList(http::redactHosts(names)),
               manifest->CLI.HostEnv);
}

Result<HostClientOptions> loadHostOptionsMaybeRefresh(const cli::Command& cmd, const std::shared_ptr<const Factory>& f,
                                                      std::string_view defaultHostname, bool allowRefresh) {
  return loadHostOptions(cmd, f, defaultHostname, allowRefresh, Tolerance::Strict);
}

Result<HostClientOptions> tryLoadHostOptionsMaybeRefresh(const cli::Command& cmd,
                                                         const std::shared_ptr<const Factory>& f,
                                                         std::string_view defaultHostname, bool allowRefresh) {
  return loadHostOptions(cmd, f, defaultHostname, allowRefresh, Tolerance::Public);
}

}  // namespace ferno::runtime
