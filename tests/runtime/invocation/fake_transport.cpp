/*
 * Records each request, then answers it from the front of the script. A 2xx body is pushed through
 * the request's sink when there is one; otherwise the response holds it.
 */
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
  for (auto& [name, value] : next.headers) response.header.add(name, std::move(value));
  std::string_view arrived = next.body;
  if (next.cutAfter) arrived = arrived.substr(0, *next.cutAfter);
  if (request.bodySink && next.status >= 200 && next.status <= 299) {
    // Rounded up, so 10 bytes go as 4, 4 and 2, while 4 bytes go as 2 and 2. An empty body makes
    // this 0, but then the loop never runs.
    const std::size_t third = (arrived.size() + 2) / 3;
    for (std::size_t at = 0; at < arrived.size(); at += third)
      if (Status taken = request.bodySink(arrived.substr(at, third)); !taken) return fail(taken.error());
  } else {
    response.body = std::string(arrived);
  }
  if (next.cutAfter) response.bodyError = Error("connection closed");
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
