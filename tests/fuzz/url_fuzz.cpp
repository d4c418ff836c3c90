// Host URLs and redirect targets: the first line is the base URL, the rest a Location value.
#include "http/url.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ferno;
  auto [base, location] = fuzz::splitOnce(fuzz::asText(data, size), '\n');
  (void)http::checkURL(base);
  (void)http::splitURL(base);
  (void)http::hostPort(base);
  auto resolved = http::resolveReference(base, location);
  if (resolved) {
    (void)http::splitURL(*resolved);
    (void)http::hostPort(*resolved);
  }
  return 0;
}
