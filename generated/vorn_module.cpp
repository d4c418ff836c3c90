/*
 * Hands the lazy record list to the shared builder and returns its status.
 */
#include "generated/vorn_module.h"

#include "runtime/builder.h"

namespace ferno::generated {

Status MountFlat(cli::Command& root) { return runtime::BuildFlat(root, kVornServiceName, VornSpecList()); }

}  // namespace ferno::generated
