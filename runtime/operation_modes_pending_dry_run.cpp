// Placeholder until the dry run lands; delete this file when defining buildDryRunRequest.
#include "runtime/operation_modes.h"

namespace ferno::runtime {

Result<std::shared_ptr<const DryRunRequest>> buildDryRunRequest(const http::Context&, std::string_view,
                                                                std::string_view, const http::RequestBody&,
                                                                const CommandSpec&, const http::ClientOptions&) {
  return fail("dry run is not available in this build");
}

}  // namespace ferno::runtime
