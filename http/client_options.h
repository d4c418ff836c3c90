#pragma once
// The settings of one exchange, passed by value.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "http/authenticator.h"
#include "support/context.h"
#include "http/request.h"
#include "support/error.h"
#include "support/out_stream.h"

namespace ferno::http {

// Called at most once, after a 401 answer, for a fresh credential.
using RefreshAuthFunc = std::function<Result<std::shared_ptr<const Authenticator>>(const Context&)>;

struct ClientOptions {
  std::shared_ptr<const Authenticator> Auth;  // may be absent
  RefreshAuthFunc RefreshAuth;                 // may be absent
  // Base connection layer; absent: a fresh curl transport per call (withOwnTransport keeps one).
  std::shared_ptr<ferno::http::Transport> Transport;
  bool Insecure = false;  // skip TLS verification (only for the built-in base transport)
  std::chrono::nanoseconds Timeout{0};  // limit of one client call; 0 means 30 seconds
  std::map<std::string, std::string> Headers;  // extra headers, set last (override the standard ones)
  bool Debug = false;                          // trace exchanges and retries
  int Retries = 0;  // 0: up to 3 retries of safe methods; > 0: that many for every method; < 0: none
  std::string UserAgent;  // empty: no User-Agent header
  std::string Accept;     // empty: "application/json"

  // The largest answer body held in memory, after decoding (only for the built-in base transport).
  std::size_t MaxResponseBytes = kMaxResponseBytes;
  // Token endpoints answer a redirect with an error instead: their bodies carry secrets.
  bool FollowRedirects = true;

  // Where the trace and the retry lines go; nullptr means standard error.
  OutStream* DebugOut = nullptr;

  // When set, the body of a 2xx answer is handed over here piece by piece as it arrives, and the
  // result's body stays empty; bodies of other answers (redirects, errors, answers retried) are
  // kept as usual. A failing sink ends the exchange with its error. Leave it unset with Debug: the
  // trace shows (masked) the body it is given.
  std::function<Status(std::string_view)> BodySink;
};

}  // namespace ferno::http
