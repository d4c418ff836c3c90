// Placeholder until the dry run lands; delete with its block in build_pending.h when writeDryRun is
// defined.
#include "runtime/build_pending.h"

namespace ferno::runtime {

Status writeDryRun(std::ostream&, const DryRunRequest&) { return fail("dry run is not available in this build"); }

}  // namespace ferno::runtime
