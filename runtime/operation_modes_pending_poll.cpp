// Placeholder until polling lands; delete this file when defining PollUntilDone.
#include "runtime/operation_modes.h"

namespace ferno::runtime {

Result<std::string> PollUntilDone(const http::Context&, std::string_view, std::string_view,
                                  std::chrono::nanoseconds, const http::ClientOptions&) {
  return fail("waiting for long-running operations is not available in this build");
}

}  // namespace ferno::runtime
