#pragma once
// `auth token`.
#include <memory>
#include <string>

#include "cli/command.h"
#include "config/hosts.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno::auth {

using runtime::Factory;

// `auth token`: the resolved host's secret and a line break on standard output.
std::unique_ptr<cli::Command> newToken(std::shared_ptr<const Factory> f);

// The secret a host's requests carry: the token, the API key or the basic password.
Result<std::string> secretOf(const config::HostEntry& entry);

}  // namespace ferno::auth
