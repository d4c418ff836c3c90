#include "auth/switch_command.h"

#include "cli/global_flags.h"
#include "config/hosts.h"
#include "http/redact.h"
#include "support/out_stream.h"
#include "support/quote.h"

namespace ferno::auth {

std::unique_ptr<cli::Command> newSwitch(std::shared_ptr<const Factory> f) {
  auto switchCmd = cli::newCommand("switch", "Make a stored host the default");
  switchCmd->setLong(
      "Mark the stored host named by --hostname as the default: requests go to it when several hosts are stored "
      "and neither --hostname, the host variable nor the operation names one. Logging out of it removes the mark.");
  switchCmd->setRun([f](cli::Command& cmd, const std::vector<std::string>&) -> Status {
    const std::string target = cli::globalFlags(cmd).hostname;
    if (target.empty()) return fail("hostname is required (use --hostname)");
    auto hosts = f->Hosts();
    if (!hosts) return fail(hosts.error());
    if (!hosts->Get(target)) return failf("not logged in to {}", http::redactHost(target));
    const std::string chosen = config::NormalizeHostname(target);
    // Only entries whose mark changes are set, so the save leaves the others as they are on disk.
    for (const auto& name : hosts->Names()) {
      config::HostEntry entry = *hosts->Get(name);
      if (entry.Default == (name == chosen)) continue;
      entry.Default = name == chosen;
      hosts->Set(name, std::move(entry));
    }
    VORN_TRY(hosts->Save());
    cmd.err() << paint(runtime::colourOf(*f, cmd.err()), &Palette::Success, "✓") << " Switched the default host to " << terminalSafe(http::redactHost(target)) << '\n' << ferno::flush;
    return {};
  });
  return switchCmd;
}

}  // namespace ferno::auth
