/*
 * Builds the `status` and `logout` commands over the stored hosts. Both load the hosts anew on
 * each run, fail when none is stored, and take the host from the global hostname flag. Without the
 * flag, status prints every host, while logout goes on only if there is just one. Status changes
 * nothing; logout deletes the entry from the loaded hosts and then saves them.
 */
#include "auth/auth_command.h"
#include "cli/global_flags.h"
#include "config/hosts.h"
#include "http/redact.h"
#include "runtime/credentials.h"
#include "support/out_stream.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::auth {

// The last four characters are shown from nine characters up, so at least five stay hidden:
// "abcdefghi" gives "****fghi", an eight-character secret just "****". The stars do not vary in
// number, so the length is not given away.
std::string maskToken(std::string_view secret) {
  if (secret.size() > 8) return "****" + std::string(secret.substr(secret.size() - 4));
  return "****";
}

// For "basic" the user name stays readable and the password is replaced whole. Every type other
// than "apikey" and "basic", the empty one included, shows the OAuth token, which fits printStatus
// calling an empty type "bearer".
std::string maskedCredential(const config::HostEntry& entry) {
  if (entry.AuthType == "apikey") return maskToken(entry.APIKey);
  if (entry.AuthType == "basic") return entry.BasicUser + ":****";
  return maskToken(entry.OAuthToken);
}

// Every stored text is shown escaped: the hosts file keeps what the server and the user gave.
void printStatus(OutStream& out, std::string_view cliName, std::string_view name, const config::HostEntry& entry) {
  const std::string user = entry.User.empty() ? "(unknown — run `" + std::string(cliName) + " auth login` to validate)"
                                              : terminalSafe(entry.User);
  const std::string auth = entry.AuthType.empty() ? std::string("bearer") : terminalSafe(entry.AuthType);
  out << terminalSafe(http::redactHost(name)) << "\n  ✓ Logged in as " << user << "\n  ✓ Auth: " << auth
      << "\n  ✓ Credential: " << terminalSafe(maskedCredential(entry)) << '\n';
  if (!entry.LoginType.empty()) {
    out << "  ✓ Login: " << terminalSafe(entry.LoginType);
    if (!entry.LoginProvider.empty()) out << " (" << terminalSafe(entry.LoginProvider) << ')';
    out << '\n';
  }
}

std::unique_ptr<cli::Command> newStatus(std::shared_ptr<const config::Manifest> manifest) {
  auto status = cli::newCommand("status", "View authentication status");
  // The shared manifest is captured by value because the command runs after newStatus has
  // returned.
  status->setRun([manifest](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    auto hosts = config::LoadHosts();
    if (!hosts) return fail(hosts.error());
    const auto names = hosts->Names();
    if (names.empty()) return fail(runtime::NewNotAuthenticatedError());

    OutStream& out = cmd.out();
    const std::string& cliName = manifest->CLI.Name;
    if (const std::string wanted = cli::globalFlags(cmd).hostname; !wanted.empty()) {
      auto entry = hosts->Get(wanted);
      if (!entry) return failf("not logged in to {}", http::redactHost(wanted));
      printStatus(out, cliName, wanted, *entry);
    } else {
      for (const auto& name : names) printStatus(out, cliName, name, *hosts->Get(name));
    }
    out << ferno::flush;
    return {};
  });
  return status;
}

std::unique_ptr<cli::Command> newLogout(std::shared_ptr<const config::Manifest>) {
  auto logout = cli::newCommand("logout", "Remove authentication for a host");
  logout->setRun([](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    auto hosts = config::LoadHosts();
    if (!hosts) return fail(hosts.error());
    const auto names = hosts->Names();
    if (names.empty()) return fail("not logged in to any host");

    std::string target = cli::globalFlags(cmd).hostname;
    if (target.empty()) {
      // With several hosts a guess could remove the wrong credential, so the user gets the list to
      // choose from.
      if (names.size() > 1)
        return failf("multiple hosts configured, specify --hostname (have: {})",
                     joinStrings(http::redactHosts(names), ", "));
      target = names.front();
    }
    // Delete changes the loaded hosts and Save makes that last, so the success message has to come
    // after both.
    if (!hosts->Delete(target)) return failf("not logged in to {}", http::redactHost(target));
    VORN_TRY(hosts->Save());
    cmd.err() << "✓ Logged out of " << terminalSafe(http::redactHost(target)) << '\n' << ferno::flush;
    return {};
  });
  return logout;
}

}  // namespace ferno::auth
