#pragma once
// The `auth` command group (login, status, logout) and the hidden top-level `login`.
#include <memory>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "config/hosts.h"
#include "config/manifest.h"
#include "runtime/factory.h"
#include "support/error.h"
#include "support/out_stream.h"

namespace ferno::auth {

using runtime::Factory;

// `auth` with login, status and logout; they take the manifest and the hosts store from `f`. The
// caller sets its group id.
std::unique_ptr<cli::Command> NewCommand(std::shared_ptr<const Factory> f);
// A second, separate login command, marked hidden, for the top level.
std::unique_ptr<cli::Command> NewHiddenLoginCommand(std::shared_ptr<const Factory> f);

// The single commands.
std::unique_ptr<cli::Command> newLogin(std::shared_ptr<const Factory> f);
std::unique_ptr<cli::Command> newStatus(std::shared_ptr<const Factory> f);
std::unique_ptr<cli::Command> newLogout(std::shared_ptr<const Factory> f);
// `auth switch --hostname H`: marks a stored host as the default.
std::unique_ptr<cli::Command> newSwitch(std::shared_ptr<const Factory> f);
// `auth token`: the resolved host's secret and a line break on standard output.
std::unique_ptr<cli::Command> newToken(std::shared_ptr<const Factory> f);

// What the status report says of one host.
struct HostStatus {
  std::string hostname;      // as shown: the stored key, or --hostname as typed
  config::HostEntry entry;   // with its secrets read
  std::string source;        // "file", "keyring" or the token variable's name
  std::string error;         // why the secret could not be read, or ""
};

// The secret a host's requests carry: the token, the API key or the basic password.
Result<std::string> secretOf(const config::HostEntry& entry);

// One host's block of the status report.
// With a palette, the check marks are coloured.
void printStatus(OutStream& out, std::string_view cliName, std::string_view name, const config::HostEntry& entry,
                 const Palette* colour = nullptr);
void printStatus(OutStream& out, std::string_view cliName, const HostStatus& status, const Palette* colour = nullptr);
// The stored secret as the report shows it: API key or token through maskToken, "<user>:****" for
// basic.
std::string maskedCredential(const config::HostEntry& entry);
// "****" and the last four bytes for values longer than 8 bytes, "****" alone otherwise.
std::string maskToken(std::string_view secret);

}  // namespace ferno::auth
