// The front matter of a skill's SKILL.md.
#include "mivo/skill_validation.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)mivo::parseFrontmatter(ferno::fuzz::asText(data, size));
  return 0;
}
