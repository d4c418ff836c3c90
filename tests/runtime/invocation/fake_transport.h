#pragma once
// A base transport that records every request and answers from a script, so tests see exactly what
// an invocation sends without a network.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http/client_options.h"
#include "http/request.h"

namespace ferno::runtime::testing {

struct ScriptedResponse {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers{};
  // When set, the connection breaks after this many bytes of the body.
  std::optional<std::size_t> cutAfter{};
};

class FakeTransport : public http::Transport {
 public:
  Result<http::Response> roundTrip(const http::Request& request) override;

  // Answers in order; when the script runs out, 200 with an empty body. A 2xx body goes to the
  // request's body sink, when it has one, in three pieces.
  std::deque<ScriptedResponse> script;
  std::vector<http::Request> sent;
};

// Client options that send through `transport` without retries or waits.
http::ClientOptions clientWith(const std::shared_ptr<FakeTransport>& transport);

}  // namespace ferno::runtime::testing
