#include "auth/token_command.h"

#include "config/host_secrets.h"
#include "config/hosts.h"
#include "runtime/credentials.h"
#include "runtime/factory.h"
#include "runtime/host_resolution.h"
#include "support/out_stream.h"
#include "support/quote.h"

namespace ferno::auth {

Result<std::string> secretOf(const config::HostEntry& entry) {
  const std::string& type = entry.AuthType;
  if (type.empty() || type == "bearer") return entry.OAuthToken;
  if (type == "apikey") return entry.APIKey;
  if (type == "basic") return entry.BasicPassword;
  return failf("unknown auth type: {}", quote(type));
}

std::unique_ptr<cli::Command> newToken(std::shared_ptr<const Factory> f) {
  auto token = cli::newCommand("token", "Print the credential's secret for a host");
  token->setLong(
      "Print the secret of the host's credential and a line break on standard output, nothing else: the token, "
      "the API key, or the password of a basic credential. With $" + runtime::tokenEnv(f->Manifest->CLI) +
      " set, its value. The host is chosen as for every request. Exit status 4 when there is no credential.");
  token->setRun([f](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    auto host = runtime::resolveHost(cmd, *f, "");
    if (!host) return fail(host.error());
    std::string secret = runtime::envToken(*f);
    if (secret.empty()) {
      auto hosts = f->Hosts();
      if (!hosts) return fail(hosts.error());
      auto stored = hosts->Get(*host);
      if (!stored) return fail(runtime::noCredentialFor(*host));
      auto entry = config::withSecrets(runtime::keyringOf(*f), *host, std::move(*stored));
      if (!entry) return fail(entry.error());
      auto found = secretOf(*entry);
      if (!found) return fail(found.error());
      secret = std::move(*found);
    }
    if (secret.empty()) return fail(runtime::noCredentialFor(*host));
    // The secret itself is the output: for a pipe into another tool, so it is written as stored.
    cmd.out() << secret << '\n' << ferno::flush;
    return {};
  });
  return token;
}

}  // namespace ferno::auth
