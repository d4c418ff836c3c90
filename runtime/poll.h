#pragma once
// Following a long-running operation (--wait): polling the location of a 202 answer until it answers
// with anything else.
#include <chrono>
#include <string>
#include <string_view>

#include "http/client_options.h"
#include "support/context.h"
#include "runtime/mode_progress.h"
#include "support/error.h"

namespace ferno::runtime {

inline constexpr std::chrono::seconds kDefaultPollLimit{300};

// Polls `location` with GET until the answer is not 202, following a changed Location. Each location
// is resolved as a URI reference against the URL of the request that answered with it
// (`answeredURL` for the first) and must then lie on the origin of the host's base URL. Waits of 1,
// 2, 4 ... 30 s lie between polls; the first poll goes at once. Fails with "polling timed out after
// <limit>" once `limit` (300 s when not positive) has passed, and with the HTTP error of any failed
// poll. `progress` may be null. Time is the context's clock; a cancelled context ends a wait at once
// with its error.
Result<std::string> PollUntilDone(const Context& ctx, std::string_view host, std::string_view location,
                                  std::string_view answeredURL, std::chrono::nanoseconds limit,
                                  const http::ClientOptions& client, ModeProgress* progress = nullptr);

// The URL to poll for `location`, a URI reference relative to `answeredURL`: the resolved target's
// path and query on the origin of `baseURL`, or "cross-host polling location %q" when the target has
// another scheme, host or port (a missing port is the scheme's default).
Result<std::string> pollingURL(std::string_view baseURL, std::string_view answeredURL, std::string_view location);

}  // namespace ferno::runtime
