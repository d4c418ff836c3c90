// Host URLs and redirect targets: the first line is the base URL, the rest a Location value. Any URL
// shown to a person is masked, so the masking sees the same inputs.
#include "http/redact.h"
#include "http/url.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ferno;
  auto [base, location] = fuzz::splitOnce(fuzz::asText(data, size), '\n');
  (void)http::checkURL(base);
  (void)http::splitURL(base);
  (void)http::origin(base);
  (void)http::redactURL(base);
  auto resolved = http::resolveReference(base, location);
  if (resolved) {
    (void)http::splitURL(*resolved);
    (void)http::origin(*resolved);
    (void)http::redactURL(*resolved);
  }
  return 0;
}
