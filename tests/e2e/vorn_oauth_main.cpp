// vorn as built, but with an OAuth device login and refresh path in its manifest, so that end-to-end
// tests can drive the token refresh and the device login that the shipped manifest leaves off. It
// carries the program's catalog as vorn does.
#include <string>
#include <vector>

#include "app/program_catalog.h"
#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "ferno/errors.h"
#include "generated/modules.h"
#include "support/standard_streams.h"

int main(int argc, char** argv) {
  const std::string text = std::string(ferno::config::kEmbeddedManifest) +
                           "  login:\n"
                           "    type: oauth_device\n"
                           "    start_path: /oauth/device\n"
                           "    token_path: /oauth/token\n"
                           "    refresh_path: /oauth/refresh\n";
  auto manifest = ferno::config::Load(text);
  if (!manifest) return ferno::FormatError(manifest.error(), "table", ferno::standardError());
  auto f = ferno::runtime::newFactory(*manifest, ferno::standardOutput(), ferno::standardError(),
                                      ferno::standardInput());
  f->Catalog = ferno::app::programCatalog;
  f->Mount = ferno::generated::MountModules;
  ferno::runAndExit(std::move(f), std::vector<std::string>(argv + 1, argv + argc));
}
