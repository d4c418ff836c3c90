// The metadata file of an installed skill folder: whatever it holds, a record read from it is
// written back and read again unchanged.
#include <cstdlib>

#include "mivo/metadata.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parsed = mivo::parseMetadata(ferno::fuzz::asText(data, size));
  if (!parsed) return 0;
  const std::string text = mivo::encodeMetadata(*parsed);
  auto again = mivo::parseMetadata(text);
  if (!again || mivo::encodeMetadata(*again) != text) std::abort();
  return 0;
}
