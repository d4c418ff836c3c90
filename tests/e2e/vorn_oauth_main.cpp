// vorn as built, but with an OAuth device login and refresh path in its manifest, so that end-to-end
// tests can drive the token refresh and the device login that the shipped manifest leaves off.
#include <iostream>
#include <string>

#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "generated/modules.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::string manifest = std::string(ferno::config::kEmbeddedManifest) +
                               "  login:\n"
                               "    type: oauth_device\n"
                               "    start_path: /oauth/device\n"
                               "    token_path: /oauth/token\n"
                               "    refresh_path: /oauth/refresh\n";
  std::vector<std::string> args(argv + 1, argv + argc);
  return ferno::run(manifest, ferno::generated::MountModules, "", "", "", std::move(args), std::cout, std::cerr);
}
