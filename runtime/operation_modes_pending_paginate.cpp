// Placeholder until fetching all pages lands; delete this file when defining PaginateAll.
#include "runtime/operation_modes.h"

namespace ferno::runtime {

Result<std::string> PaginateAll(const http::Context&, std::string_view, std::string_view, std::string_view,
                                const http::RequestBody&, std::string_view, int, const http::ClientOptions&,
                                const PaginationHint&) {
  return fail("fetching all pages is not available in this build");
}

}  // namespace ferno::runtime
