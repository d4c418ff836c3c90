#include "app/program_mount.h"

#include <optional>

#include "app/prebuilt_catalog_data.h"
#include "generated/modules.h"

namespace ferno::app {

Status MountProgram(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f) {
  return generated::MountModules(root, f);
}

const catalog::PrebuiltCatalog* programCatalog() {
  static const std::optional<catalog::PrebuiltCatalog> carried = catalog::PrebuiltCatalog::open(prebuiltCatalogData());
  return carried ? &*carried : nullptr;
}

}  // namespace ferno::app
