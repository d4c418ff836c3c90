// `--set`/`--set-str` entries: the dotted path parser, the value inference and the nested writes.
// The first line is a --set entry, the rest a --set-str entry.
#include <cstdlib>
#include <string>

#include <rapidjson/document.h>

#include "runtime/body_builder.h"
#include "runtime/nested_path.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ferno;
  auto [set, setStr] = fuzz::splitOnce(fuzz::asText(data, size), '\n');

  auto body = runtime::buildBodyFromSet({std::string(set)}, {std::string(setStr)});
  if (body) {
    rapidjson::Document parsed;
    parsed.Parse(body->data(), body->size());
    if (parsed.HasParseError()) std::abort();  // a built body is always JSON
  }

  auto [key, value] = fuzz::splitOnce(set, '=');
  rapidjson::Document doc(rapidjson::kObjectType);
  auto written = runtime::setNestedPath(doc, key, runtime::inferValue(value, doc.GetAllocator()),
                                        doc.GetAllocator());
  if (written && !key.empty() && runtime::getNestedPath(doc, key) == nullptr) std::abort();
  return 0;
}
