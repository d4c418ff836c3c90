/*
 * Forwards mounting to the generated modules and returns a pointer to catalog tables that live
 * elsewhere.
 */
#include "app/program_mount.h"

#include "app/program_catalog.h"
#include "generated/modules.h"

namespace ferno::app {

Status MountProgram(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f) {
  return generated::MountModules(root, f);
}

const catalog::CatalogTables* programCatalog() { return &programCatalogTables(); }

}  // namespace ferno::app
