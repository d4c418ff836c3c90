/*
 * Builds the root command from the embedded manifest and mounts the generated modules; a mount
 * error is returned instead of the tree.
 */
#include "app/program_tree.h"

#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "generated/modules.h"

namespace ferno::app {

Result<std::unique_ptr<cli::Command>> buildProgramTree() {
  std::unique_ptr<cli::Command> root = NewApp(config::embeddedManifest());
  if (Status mounted = generated::MountModules(*root); !mounted) return fail(mounted.error());
  return root;
}

}  // namespace ferno::app
