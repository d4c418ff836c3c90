// The CLI manifest document.
#include "config/manifest.h"
#include "tests/fuzz/fuzz_input.h"

// The result is dropped, so only a crash or hang fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)ferno::config::Load(ferno::fuzz::asText(data, size));
  return 0;
}
