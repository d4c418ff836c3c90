// The vorn entry point: hands the real parts (with the compiled-in manifest, decoded at build time,
// the catalog made at build time and the generated modules to mount) and the arguments to the
// runner.
#include <string>
#include <vector>

#include "app/program_catalog.h"
#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "generated/modules.h"
#include "runtime/factory.h"
#include "support/standard_streams.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto f = ferno::runtime::newFactory(ferno::config::embeddedManifest(), ferno::standardOutput(),
                                      ferno::standardError(), ferno::standardInput());
  f->Catalog = ferno::app::programCatalog;
  f->Mount = ferno::generated::MountModules;
  ferno::runAndExit(std::move(f), std::move(args));
}
