#pragma once
// The modes an invocation can take besides a plain call: describing the request (dry run), fetching
// every page, and following a long-running operation. Each mode implements its function in its own
// file; until then a placeholder definition in operation_modes_pending_*.cpp reports the mode as
// unavailable (delete the placeholder when adding the real definition).
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "http/body.h"
#include "http/client_options.h"
#include "http/context.h"
#include "model/spec.h"
#include "support/error.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

// The record a dry run prints; defined together with the dry run.
struct DryRunRequest;

// The request exactly as a real call would send it, credentials and secrets masked; nothing is sent.
Result<std::shared_ptr<const DryRunRequest>> buildDryRunRequest(const http::Context& ctx, std::string_view host,
                                                                std::string_view pathWithQuery,
                                                                const http::RequestBody& body,
                                                                const CommandSpec& spec,
                                                                const http::ClientOptions& client);

// Every page's items merged into one JSON document; `pageLimit` below 1 means 100.
Result<std::string> PaginateAll(const http::Context& ctx, std::string_view host, std::string_view method,
                                std::string_view pathWithQuery, const http::RequestBody& body,
                                std::string_view listPath, int pageLimit, const http::ClientOptions& client,
                                const PaginationHint& hint);

// Polls `location` until it answers with something other than 202; `limit` below 1 s means 300 s.
Result<std::string> PollUntilDone(const http::Context& ctx, std::string_view host, std::string_view location,
                                  std::chrono::nanoseconds limit, const http::ClientOptions& client);

}  // namespace ferno::runtime
