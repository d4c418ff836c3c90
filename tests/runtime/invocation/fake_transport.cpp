#include "tests/runtime/invocation/fake_transport.h"

#include <fmt/format.h>

namespace ferno::runtime::testing {

Result<http::Response> FakeTransport::roundTrip(const http::Request& request) {
  sent.push_back(request);
  ScriptedResponse next;
  if (!script.empty()) {
    next = std::move(script.front());
    script.pop_front();
  }
  http::Response response;
  response.statusCode = next.status;
  response.status = fmt::format("{} Scripted", next.status);
  response.body = std::move(next.body);
  for (auto& [name, value] : next.headers) response.header.add(name, std::move(value));
  return response;
}

http::ClientOptions clientWith(const std::shared_ptr<FakeTransport>& transport) {
  http::ClientOptions options;
  options.Transport = transport;
  options.Retries = -1;
  options.UserAgent = "vorn";
  return options;
}

}  // namespace ferno::runtime::testing
