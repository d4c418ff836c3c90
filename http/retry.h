#pragma once
// The retry layer: repeats a request answered 429, 500, 502, 503 or 504 with a growing wait.
#include <chrono>
#include <memory>
#include <optional>

#include "http/client_options.h"
#include "http/request.h"
#include "support/out_stream.h"

namespace ferno::http {

class retryTransport final : public Transport {
 public:
  // Waits between attempts on the request context's clock.
  retryTransport(std::shared_ptr<Transport> inner, int maxRetries, bool debug, bool safeMethodsOnly,
                 OutStream* out = nullptr);
  Result<Response> roundTrip(const Request& request) override;

 private:
  std::shared_ptr<Transport> inner_;
  int maxRetries_;
  bool debug_;
  bool safeMethodsOnly_;
  OutStream* out_;
};

// Retry-After of 1..300 seconds when the previous response has one, else 2^(attempt-1) seconds.
std::chrono::nanoseconds retryBackoff(int attempt, const Response* previous);

}  // namespace ferno::http
