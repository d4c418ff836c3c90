#pragma once
// Completion of --hostname from the stored hosts.
#include <functional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "config/hosts.h"
#include "support/error.h"

namespace ferno::runtime {

// Offers the host names of the hosts store (none when it cannot be read) as the values of the root's
// persistent --hostname flag (unless the flag already has a completion of its own). BuildFlat calls
// it.
void addHostnameCompletion(cli::Command& root, std::function<Result<config::Hosts>()> loadHosts);

}  // namespace ferno::runtime
