// vorn as built, but with an OAuth device login and refresh path in its manifest, so that end-to-end
// tests can drive the token refresh and the device login that the shipped manifest leaves off.
#include <string>

#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "generated/modules.h"
#include "support/standard_streams.h"

int main(int argc, char** argv) {
  const std::string manifest = std::string(ferno::config::kEmbeddedManifest) +
                               "  login:\n"
                               "    type: oauth_device\n"
                               "    start_path: /oauth/device\n"
                               "    token_path: /oauth/token\n"
                               "    refresh_path: /oauth/refresh\n";
  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = ferno::run(manifest, ferno::generated::MountModules, "", "", "", std::move(args),
                              ferno::standardOutput(), ferno::standardError());
  ferno::standardOutput().flush();
  return code;
}
