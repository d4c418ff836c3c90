/*
 * Builds the root from the embedded manifest and standard streams, then mounts the generated
 * modules before makeTree runs; a failed mount returns its error and no tree.
 */
#include "app/program_tree.h"

#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "generated/modules.h"
#include "support/standard_streams.h"

namespace ferno::app {

Result<std::unique_ptr<cli::Command>> buildProgramTree() {
  auto f = runtime::newFactory(config::embeddedManifest(), standardOutput(), standardError(), standardInput());
  std::unique_ptr<cli::Command> root = NewApp(f);
  if (Status mounted = generated::MountModules(*root, f); !mounted) return fail(mounted.error());
  root->makeTree();
  return root;
}

}  // namespace ferno::app
