#include "auth/status_command.h"

#include "cli/global_flags.h"
#include "config/host_secrets.h"
#include "config/hosts.h"
#include "http/redact.h"
#include "output/json_result.h"
#include "runtime/credentials.h"
#include "runtime/host_resolution.h"
#include "support/json_writer.h"
#include "support/out_stream.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::auth {
namespace {

// The host whose requests VORN_TOKEN authenticates, when the variable is set and a host resolves.
std::optional<std::string> tokenHost(const cli::Command& cmd, const Factory& f) {
  if (runtime::envToken(f).empty()) return std::nullopt;
  auto host = runtime::resolveHost(cmd, f, "");
  if (!host) return std::nullopt;
  return std::move(*host);
}

// One host's block of the report: a stored entry with its secrets read, or VORN_TOKEN's stand-in.
HostStatus statusOf(const Factory& f, std::string_view shown, std::string_view host, const std::optional<config::HostEntry>& stored,
                    bool fromEnv) {
  HostStatus status{std::string(shown), stored.value_or(config::HostEntry{}), "file", ""};
  if (fromEnv) {
    const bool isDefault = status.entry.Default;
    status.entry = config::HostEntry{};
    status.entry.OAuthToken = runtime::envToken(f);
    status.entry.Default = isDefault;
    status.source = runtime::tokenEnv(f.Manifest->CLI);
    return status;
  }
  if (!config::secretsInKeyring(status.entry)) return status;
  status.source = "keyring";
  auto read = config::withSecrets(runtime::keyringOf(f), host, status.entry);
  if (read) status.entry = std::move(*read);
  else status.error = read.error().text();
  return status;
}

std::string statusJSON(const std::vector<HostStatus>& rows) {
  JsonWriter w(JsonStyle::Indented);
  w.beginArray();
  for (const auto& row : rows) {
    const config::HostEntry& e = row.entry;
    w.beginObject();
    w.key("hostname").string(http::redactHost(row.hostname));
    w.key("auth_type").string(e.AuthType.empty() ? "bearer" : e.AuthType);
    w.key("credential").string(row.error.empty() ? maskedCredential(e) : "");
    w.key("source").string(row.source);
    w.key("default").boolean(e.Default);
    if (!e.User.empty()) w.key("user").string(e.User);
    if (!e.LoginType.empty()) w.key("login_type").string(e.LoginType);
    if (!e.LoginProvider.empty()) w.key("login_provider").string(e.LoginProvider);
    if (!row.error.empty()) w.key("error").string(row.error);
    w.endObject();
  }
  w.endArray().newline();
  return w.take();
}

}  // namespace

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
void printStatus(OutStream& out, std::string_view cliName, std::string_view name, const config::HostEntry& entry,
                 const Palette* colour) {
  printStatus(out, cliName, HostStatus{std::string(name), entry, "file", ""}, colour);
}

void printStatus(OutStream& out, std::string_view cliName, const HostStatus& status, const Palette* colour) {
  const std::string check = paint(colour, &Palette::Success, "✓");
  const config::HostEntry& entry = status.entry;
  const std::string user = entry.User.empty() ? "(unknown — run `" + std::string(cliName) + " auth login` to validate)"
                                              : terminalSafe(entry.User);
  const std::string auth = entry.AuthType.empty() ? std::string("bearer") : terminalSafe(entry.AuthType);
  out << terminalSafe(http::redactHost(status.hostname));
  if (entry.Default) out << " (default)";
  out << "\n  " << check << " Logged in as " << user << "\n  " << check << " Auth: " << auth;
  if (!status.error.empty()) {
    out << "\n  ✗ Credential: " << terminalSafe(status.error) << '\n';
  } else if (status.source == "file") {
    out << "\n  " << check << " Credential: " << terminalSafe(maskedCredential(entry)) << '\n';
  } else if (status.source == "keyring") {
    out << "\n  " << check << " Credential: " << terminalSafe(maskedCredential(entry)) << " (keyring)\n";
  } else {
    out << "\n  ✓ Credential: from " << status.source << " (" << terminalSafe(maskedCredential(entry)) << ")\n";
  }
  if (!entry.LoginType.empty()) {
    out << "  " << check << " Login: " << terminalSafe(entry.LoginType);
    if (!entry.LoginProvider.empty()) out << " (" << terminalSafe(entry.LoginProvider) << ')';
    out << '\n';
  }
}

std::unique_ptr<cli::Command> newStatus(std::shared_ptr<const Factory> f) {
  auto status = cli::newCommand("status", "View authentication status");
  auto json = std::make_shared<bool>(false);
  status->flags().bind<bool>(*json, "json", false, "Print the report as JSON, one object per host");
  status->setRun([f, json](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    auto hosts = f->Hosts();
    if (!hosts) return fail(hosts.error());
    const auto names = hosts->Names();
    const std::optional<std::string> fromEnv = tokenHost(cmd, *f);
    if (names.empty() && !fromEnv) return fail(runtime::NewNotAuthenticatedError());

    std::vector<HostStatus> rows;
    if (const std::string wanted = cli::globalFlags(cmd).hostname; !wanted.empty()) {
      const std::string normalized = config::NormalizeHostname(wanted);
      auto entry = hosts->Get(wanted);
      const bool env = fromEnv && *fromEnv == normalized;
      if (!entry && !env) return failf("not logged in to {}", http::redactHost(wanted));
      rows.push_back(statusOf(*f, wanted, normalized, entry, env));
    } else {
      bool envShown = false;
      for (const auto& name : names) {
        // The host VORN_TOKEN resolves to takes its sorted place, stored or not.
        if (fromEnv && !envShown && *fromEnv <= name) {
          envShown = true;
          if (*fromEnv != name) rows.push_back(statusOf(*f, *fromEnv, *fromEnv, std::nullopt, true));
        }
        rows.push_back(statusOf(*f, name, name, hosts->Get(name), fromEnv && *fromEnv == name));
      }
      if (fromEnv && !envShown) rows.push_back(statusOf(*f, *fromEnv, *fromEnv, std::nullopt, true));
    }

    if (*json || output::jqRequested(cmd)) return output::printJSONResult(cmd, statusJSON(rows));
    OutStream& out = cmd.out();
    for (const auto& row : rows) printStatus(out, f->Manifest->CLI.Name, row, runtime::colourOf(*f, out));
    out << ferno::flush;
    return {};
  });
  return status;
}

std::unique_ptr<cli::Command> newLogout(std::shared_ptr<const Factory> f) {
  auto logout = cli::newCommand("logout", "Remove authentication for a host");
  logout->setRun([f](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    auto hosts = f->Hosts();
    if (!hosts) return fail(hosts.error());
    const auto names = hosts->Names();
    if (names.empty()) return fail("not logged in to any host");

    std::string target = cli::globalFlags(cmd).hostname;
    if (target.empty()) {
      if (names.size() > 1)
        return failf("multiple hosts configured, specify --hostname (have: {})",
                     joinStrings(http::redactHosts(names), ", "));
      target = names.front();
    }
    const auto entry = hosts->Get(target);
    if (!entry) return failf("not logged in to {}", http::redactHost(target));
    // The secret goes first: an entry is never dropped while its secret stays behind in the keyring.
    if (config::secretsInKeyring(*entry)) VORN_TRY(config::deleteKeyringSecrets(runtime::keyringOf(*f), target));
    hosts->Delete(target);
    VORN_TRY(hosts->Save());
    cmd.err() << paint(runtime::colourOf(*f, cmd.err()), &Palette::Success, "✓") << " Logged out of " << terminalSafe(http::redactHost(target)) << '\n' << ferno::flush;
    return {};
  });
  return logout;
}

}  // namespace ferno::auth
