#pragma once
// The target host of an operation and the credential-related client options for it.
#include <string>
#include <string_view>

#include "cli/command.h"
#include "http/client_options.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno::runtime {

// The resolved host and the client options filled from its stored entry (Auth, RefreshAuth and
// Insecure) and the factory's transport; everything else left at its zero value.
struct HostClientOptions {
  std::string Host;
  http::ClientOptions Client;
};

// The root's --hostname, else the variable named by the manifest's host_env, else the default
// host, else the only stored host. Flag and variable values are normalised even when that leaves
// them empty. The variable is read from the environment, the stored hosts from `f`. No host at all: NewNotAuthenticatedError(); several stored: "multiple hosts
// configured ([a b]); specify --hostname or $VORN_HOST".
Result<std::string> resolveHost(const cli::Command& cmd, const Factory& f, std::string_view defaultHostname);

// For operations that need a credential: the host must have a stored entry; errors of the hosts
// file, the refresh and the entry's type are returned.
Result<HostClientOptions> loadHostOptionsMaybeRefresh(const cli::Command& cmd, const std::shared_ptr<const Factory>& f,
                                                      std::string_view defaultHostname, bool allowRefresh);

// For public operations: as above, but proceeds without a credential where that one fails (only
// an error of resolveHost is returned).
Result<HostClientOptions> tryLoadHostOptionsMaybeRefresh(const cli::Command& cmd,
                                                         const std::shared_ptr<const Factory>& f,
                                                         std::string_view defaultHostname, bool allowRefresh);

}  // namespace ferno::runtime
