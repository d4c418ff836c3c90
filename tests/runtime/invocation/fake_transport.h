#pragma once
// A base transport that records every request and answers from a script, so tests see exactly what
// an invocation sends without a network.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "http/client_options.h"
#include "http/request.h"

namespace ferno::runtime::testing {

struct ScriptedResponse {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers{};
};

class FakeTransport : public http::Transport {
 public:
  Result<http::Response> roundTrip(const http::Request& request) override;

  // Answers in order; when the script runs out, 200 with an empty body.
  std::deque<ScriptedResponse> script;
  std::vector<http::Request> sent;
};

// Client options that send through `transport` without retries or waits.
http::ClientOptions clientWith(const std::shared_ptr<FakeTransport>& transport);

}  // namespace ferno::runtime::testing
