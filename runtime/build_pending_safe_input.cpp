// Placeholder until the safe input modes land (no parameter of this build is a secret): no
// -env/-file/-stdin siblings are defined and nothing needs resolving. Delete with its block in
// build_pending.h when the safe input modes are defined.
#include "runtime/build_pending.h"

namespace ferno::runtime {

void addSafeInputFlags(cli::Command&, const ParamSpec&) {}

Status resolveSafeInputFlags(cli::Command&, std::span<const ParamSpec>,
                             OperationValueMap&) {
  return {};
}

Status validateRequiredSafeParams(cli::Command&, std::span<const ParamSpec>, bool) { return {}; }

}  // namespace ferno::runtime
