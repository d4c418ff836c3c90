#pragma once
// `auth switch`.
#include <memory>

#include "cli/command.h"
#include "runtime/factory.h"

namespace ferno::auth {

using runtime::Factory;

// `auth switch --hostname H`: marks a stored host as the default.
std::unique_ptr<cli::Command> newSwitch(std::shared_ptr<const Factory> f);

}  // namespace ferno::auth
