/*
 * Mounts the generated modules on the root, then hands it the prebuilt catalog; a failed mount
 * returns before that step.
 */
#include "app/program_mount.h"

#include "app/prebuilt_catalog_data.h"
#include "catalog/prebuilt_catalog.h"
#include "generated/modules.h"

namespace ferno::app {

Status MountProgram(cli::Command& root) {
  if (Status mounted = generated::MountModules(root); !mounted) return mounted;
  catalog::UsePrebuiltCatalog(root, prebuiltCatalogData());
  return {};
}

}  // namespace ferno::app
