// Bodies as the debug trace shows them: the first line is the Content-Type, the rest the body.
// Masking must never leave a sensitive JSON member's value in the output.
#include <cstdlib>
#include <string>

#include "http/redact.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ferno;
  auto [contentType, body] = fuzz::splitOnce(fuzz::asText(data, size), '\n');
  (void)http::redactDebugBody(contentType, body);
  (void)http::redactDebugText(body);
  (void)http::mediaType(contentType);

  // A canary under a sensitive name next to the input: it must not come through.
  const std::string canary = "CANARY-7f3a";
  std::string wrapped = "{\"password\":\"" + canary + "\",\"other\":" + std::string(body) + "}";
  if (http::redactDebugBody("application/json", wrapped).find(canary) != std::string::npos &&
      std::string_view(body).find(canary) == std::string_view::npos)
    std::abort();
  return 0;
}
