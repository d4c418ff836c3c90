#pragma once
#include <memory>

#include "cli/command.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno::generated {

// The module-mount function of this build: the Vorn Gateway API module (and the agent skill).
Status MountModules(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f);

}  // namespace ferno::generated
