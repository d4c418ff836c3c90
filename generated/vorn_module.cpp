#include "generated/vorn_module.h"

#include "runtime/builder.h"

namespace ferno::generated {

Status MountFlat(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f) {
  return runtime::BuildFlat(root, kVornServiceName, VornSpecList(),
                            f ? runtime::operationRunHooks(f) : runtime::defaultOperationRunHooks());
}

}  // namespace ferno::generated
