#include "generated/modules.h"

#include "generated/vorn_module.h"

namespace ferno::generated {

Status MountModules(cli::Command& root) { return MountFlat(root); }

}  // namespace ferno::generated
