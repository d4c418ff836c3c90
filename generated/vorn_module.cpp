#include "generated/vorn_module.h"

#include <memory>

#include "runtime/build_flat.h"

namespace ferno::generated {

Status MountFlat(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f) {
  return runtime::BuildFlat(root, std::make_shared<TableSource>(VornTables()), runtime::operationRunHooks(f));
}

}  // namespace ferno::generated
