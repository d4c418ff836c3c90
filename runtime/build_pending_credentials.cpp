// Placeholder until host resolution with stored credentials lands; delete with its block in
// build_pending.h and define loadOperationHostOptions on top of the credential layer.
#include "runtime/build_pending.h"

namespace ferno::runtime {

Result<HostOptions> loadOperationHostOptions(cli::Command&, std::string_view, bool, bool) {
  return fail("host resolution is not available in this build");
}

}  // namespace ferno::runtime
