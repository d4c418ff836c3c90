#include "http/retry.h"

#include <fmt/format.h>

#include "support/number_parse.h"
#include "support/quote.h"
#include "support/standard_streams.h"
#include "support/text.h"

namespace ferno::http {
namespace {

bool isRetryableStatus(int code) { return code == 429 || code == 500 || code == 502 || code == 503 || code == 504; }

bool isSafeMethod(std::string_view m) { return m == "GET" || m == "HEAD" || m == "OPTIONS"; }

}  // namespace

std::chrono::nanoseconds retryBackoff(int attempt, const Response* previous) {
  if (previous) {
    std::string ra = previous->header.get("Retry-After");
    if (auto n = parseInt64(ra, 1, 300)) return std::chrono::seconds(*n);
  }
  // 2^33 seconds is centuries already; the cap only keeps the shift defined.
  int shift = attempt < 1 ? 0 : attempt - 1 > 33 ? 33 : attempt - 1;
  return std::chrono::seconds(1LL << shift);
}

retryTransport::retryTransport(std::shared_ptr<Transport> inner, int maxRetries, bool debug, bool safeMethodsOnly,
                               OutStream* out)
    : inner_(std::move(inner)),
      maxRetries_(maxRetries),
      debug_(debug),
      safeMethodsOnly_(safeMethodsOnly),
      out_(out) {}

Result<Response> retryTransport::roundTrip(const Request& request) {
  std::optional<Response> previous;
  for (int i = 0;; ++i) {
    if (i > maxRetries_) return std::move(*previous);
    if (i > 0) {
      auto wait = retryBackoff(i, &*previous);
      if (debug_) {
        std::string ra = previous->header.get("Retry-After");
        OutStream& out = out_ ? *out_ : standardError();
        out << fmt::format("[retry {}/{}] {} - waiting {} ({})\n", i, maxRetries_, terminalSafe(previous->status),
                           formatDuration(wait), ra.empty() ? std::string("backoff") : "Retry-After=" + terminalSafe(ra));
        out.flush();
      }
      // The wait is not cut short by the time limit (the next attempt then fails on the deadline),
      // only by an interrupt.
      VORN_TRY(request.ctx.waitUnlessCancelled(wait));
      // The body is held as bytes in the request, so sending it again needs no rewind.
    }
    auto response = inner_->roundTrip(request);
    if (!response) return response;
    bool retry = isRetryableStatus(response->statusCode) && (!safeMethodsOnly_ || isSafeMethod(request.method));
    if (!retry || i >= maxRetries_) return response;
    previous = std::move(*response);
  }
}

}  // namespace ferno::http
