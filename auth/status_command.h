#pragma once
// `auth status` and `auth logout`, and the status report they share.
#include <memory>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "config/hosts.h"
#include "runtime/factory.h"
#include "support/out_stream.h"
#include "support/palette.h"

namespace ferno::auth {

using runtime::Factory;

std::unique_ptr<cli::Command> newStatus(std::shared_ptr<const Factory> f);
std::unique_ptr<cli::Command> newLogout(std::shared_ptr<const Factory> f);

// What the status report says of one host.
struct HostStatus {
  std::string hostname;      // as shown: the stored key, or --hostname as typed
  config::HostEntry entry;   // with its secrets read
  std::string source;        // "file", "keyring" or the token variable's name
  std::string error;         // why the secret could not be read, or ""
};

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
