#pragma once
// The `auth` command group (login, status, logout) and the hidden top-level `login`.
#include <memory>

#include "cli/command.h"
#include "runtime/factory.h"

namespace ferno::auth {

using runtime::Factory;

// `auth` with login, status and logout; they take the manifest and the hosts store from `f`. The
// caller sets its group id.
std::unique_ptr<cli::Command> NewCommand(std::shared_ptr<const Factory> f);
// A second, separate login command, marked hidden, for the top level.
std::unique_ptr<cli::Command> NewHiddenLoginCommand(std::shared_ptr<const Factory> f);

}  // namespace ferno::auth
