#include "runtime/credentials.h"

#include "config/active_manifest.h"
#include "http/redact.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::runtime {

const Error ErrNotAuthenticated("not authenticated");

Error NewNotAuthenticatedError() {
  const std::string& cli = config::Active()->CLI.Name;
  return wrap(ErrNotAuthenticated,
              fmt::format("not logged in to any {} host; run `{} auth login` to authenticate", cli, cli));
}

Error notAuthenticatedToHost(std::string_view host) {
  const std::string shown = http::redactHost(host);  // a password in the host URL stays hidden
  return errorf("not authenticated to {} (run: {} auth login --hostname {})", shown, config::Active()->CLI.Name,
                shown);
}

std::string tokenEnv(const config::CLIInfo& cli) { return toUpper(cli.Name) + "_TOKEN"; }

Error noCredentialFor(std::string_view host) {
  const std::string shown = http::redactHost(host);
  return wrap(ErrNotAuthenticated, fmt::format("no credential for {}; run `{} auth login --hostname {}`", shown,
                                               config::Active()->CLI.Name, shown));
}

Result<std::shared_ptr<const http::Authenticator>> NewAuthFromHost(const config::HostEntry& entry) {
  const std::string& type = entry.AuthType;
  // An entry with no type counts as bearer; the match is exact, so "Bearer" ends in the error
  // below.
  if (type.empty() || type == "bearer") return std::make_shared<const http::BearerAuth>(entry.OAuthToken);
  if (type == "basic") return std::make_shared<const http::BasicAuth>(entry.BasicUser, entry.BasicPassword);
  if (type == "apikey") return std::make_shared<const http::APIKeyAuth>(entry.APIKey, entry.APIKeyHeader);
  return failf("unknown auth type: {}", quote(type));
}

}  // namespace ferno::runtime
