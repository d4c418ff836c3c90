#pragma once
// Fetching every page of a paginated operation (--all) and merging the items into one document.
#include <string>
#include <string_view>

#include "http/body_encoding.h"
#include "http/client_options.h"
#include "support/context.h"
#include "model/spec.h"
#include "runtime/mode_progress.h"
#include "support/error.h"

namespace ferno::runtime {

// The builder and the invocation speak the operation model's vocabulary.
using namespace ferno::model;

inline constexpr int kDefaultPageLimit = 100;

// Pages are fetched by the hint's strategy ("cursor", "offset", "body-cursor"; any other fetches the
// first page only) until a page has no items, the cursor ends, or `pageLimit` pages were fetched
// (below 1 means 100). Any failed request fails the whole call and nothing is kept. `progress` (may
// be null) hears of every page, and of a page limit that ended the fetching early.
Result<std::string> PaginateAll(const Context& ctx, std::string_view host, std::string_view method,
                                std::string_view pathWithQuery, const http::BodyValue& body,
                                std::string_view listPath, int pageLimit, const http::ClientOptions& client,
                                const PaginationHint& hint, ModeProgress* progress = nullptr);

// The path with its query parameter `name` set to the single value `value` (keys sorted); a query
// that does not decode is dropped.
std::string setQueryParam(std::string_view pathWithQuery, std::string_view name, std::string_view value);

// The JSON object body with the cursor text written at `path`, as compact JSON.
Result<std::string> setBodyParam(const http::BodyValue& body, std::string_view path, std::string_view token);

}  // namespace ferno::runtime
