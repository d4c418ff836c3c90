// The vorn entry point: hands the compiled-in manifest, the module mount and the arguments to the runner.
#include <csignal>
#include <iostream>

#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "generated/modules.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  ferno::runAndExit(ferno::config::kEmbeddedManifest, ferno::generated::MountModules, "", "", "", std::move(args),
                    std::cout, std::cerr);
}
