#pragma once
// Following a long-running operation (--wait): polling the location of a 202 answer until it answers
// with anything else.
#include <chrono>
#include <string>
#include <string_view>

#include "http/client_options.h"
#include "http/context.h"
#include "runtime/mode_progress.h"
#include "support/error.h"

namespace ferno::runtime {

inline constexpr std::chrono::seconds kDefaultPollLimit{300};

// Polls `location` (relative to the host, or an absolute URL of the host's own origin) with GET until
// the answer is not 202, following a changed Location. Waits of 1, 2, 4 ... 30 s lie between polls;
// the first poll goes at once. Fails with "polling timed out after <limit>" once `limit` (300 s when
// not positive) has passed, and with the HTTP error of any failed poll. `progress` may be null. Time
// is the context's clock; a cancelled context ends a wait at once with its error.
Result<std::string> PollUntilDone(const http::Context& ctx, std::string_view host, std::string_view location,
                                  std::chrono::nanoseconds limit, const http::ClientOptions& client,
                                  ModeProgress* progress = nullptr);

// The path and query to poll for `location`: a relative location unchanged, an absolute one only
// when it has the base URL's scheme, host and port (a missing port is the scheme's default).
Result<std::string> pollingPath(std::string_view baseURL, std::string_view location);

}  // namespace ferno::runtime
