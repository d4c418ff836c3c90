#pragma once
#include "cli/command.h"
#include "support/error.h"

namespace ferno::generated {

// The module-mount function of this build: the Vorn Gateway API module (and the agent skill).
Status MountModules(cli::Command& root);

}  // namespace ferno::generated
