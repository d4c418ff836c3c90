// The vorn entry point: hands the compiled-in manifest (decoded at build time), the program's mount and
// the arguments to the runner.
#include <string>
#include <vector>

#include "app/program_mount.h"
#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "support/standard_streams.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ferno::runAndExit(ferno::config::embeddedManifest(), ferno::app::MountProgram, "", "", "", std::move(args),
                    ferno::standardOutput(), ferno::standardError());
}
