#include "generated/modules.h"

#include "generated/vorn_module.h"

#include "catalog/catalog_tree.h"

namespace ferno::generated {

Status MountModules(cli::Command& root) {
  if (auto mounted = MountFlat(root); !mounted) return mounted;
  // Agents may install the program's skill.
  catalog::AttachCapability(&root, "skill.bundle");
  return {};
}

}  // namespace ferno::generated
