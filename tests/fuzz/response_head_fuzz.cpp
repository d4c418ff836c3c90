// The head of an answer, line by line as libcurl delivers it, then what is read from it: the
// Retry-After wait and the masked header values of a trace.
#include <string>
#include <vector>

#include "http/redact.h"
#include "http/response_head.h"
#include "http/retry.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ferno;
  std::string_view rest = fuzz::asText(data, size);
  http::Response response;
  while (!rest.empty()) {
    auto [line, after] = fuzz::splitOnce(rest, '\n');
    (void)http::readHeadLine(response, line);
    if (line.size() == rest.size()) break;
    rest = after;
  }
  (void)http::retryBackoff(1, &response);
  (void)http::retryBackoff(64, &response);
  const std::vector<std::string> credentialHeaders{"X-Vorn-Key"};
  for (const auto& [name, values] : response.header)
    (void)http::debugHeaderValue(name, values, credentialHeaders);
  return 0;
}
