// Answers from the server through every output format. Pretty JSON of a JSON answer must itself be
// JSON, the quick part index must agree with the exact one on every text, and the items of a list
// written one after another must read as each written alone.
#include <cstdlib>
#include <sstream>
#include <string>
#include <rapidjson/document.h>

#include "output/formatter.h"
#include "output/render_json.h"
#include "support/json_value.h"
#include "support/out_stream.h"
#include "support/yaml_writer.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// The quick pass may only decline; what it takes must be what the exact pass takes, part for part.
void checkPartsAgree(std::string_view body) {
  using ferno::JsonParts;
  auto quick = JsonParts::open(body);
  auto exact = JsonParts::openExact(body);
  if (static_cast<bool>(quick) != static_cast<bool>(exact)) std::abort();
  if (!exact) {
    if (quick.error().text() != exact.error().text()) std::abort();
    return;
  }
  if (quick->kind() != exact->kind()) std::abort();
  if (quick->elements().size() != exact->elements().size()) std::abort();
  for (std::size_t i = 0; i < exact->elements().size(); ++i) {
    if (quick->elements()[i].begin != exact->elements()[i].begin) std::abort();
    if (quick->elements()[i].end != exact->elements()[i].end) std::abort();
  }
  if (quick->members().size() != exact->members().size()) std::abort();
  for (std::size_t i = 0; i < exact->members().size(); ++i) {
    const JsonParts::Member& q = quick->members()[i];
    const JsonParts::Member& e = exact->members()[i];
    if (q.key != e.key || q.value.begin != e.value.begin || q.value.end != e.value.end ||
        q.isArray != e.isArray || q.first != e.first || q.last != e.last)
      std::abort();
  }
}

// What the YAML writer keeps from one item for the next (the order of its keys) must not change
// how the next is written.
void checkItemsAlone(const rapidjson::Value& list) {
  std::string alone;
  for (const auto& item : list.GetArray()) {
    ferno::StringOutStream out;
    ferno::YamlSequenceWriter writer(out);
    writer.item(item);
    (void)writer.finish();
    alone += out.str();
  }
  ferno::StringOutStream together;
  ferno::YamlSequenceWriter writer(together);
  for (const auto& item : list.GetArray()) writer.item(item);
  (void)writer.finish();
  if (!list.Empty() && together.str() != alone) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ferno;
  std::string_view body = fuzz::asText(data, size);
  checkPartsAgree(body);
  const output::RenderHints plain;
  output::RenderHints listed;
  listed.ListPath = "items";
  listed.DefaultColumns = {"id", "name", "meta.tags[0]"};
  for (const char* format : {"table", "json", "yaml", "raw"}) {
    for (const output::RenderHints* hints : {&plain, static_cast<const output::RenderHints*>(&listed)}) {
      ferno::StringOutStream out;
      (void)output::FormatOutput(body, format, out, *hints);
    }
  }

  std::string copy(body);
  rapidjson::Document input;
  input.Parse(copy.c_str(), copy.size());
  if (!input.HasParseError()) {
    ferno::StringOutStream out;
    if (output::renderJSON(body, out)) {
      rapidjson::Document rendered;
      std::string text = out.str();
      rendered.Parse(text.c_str(), text.size());
      if (rendered.HasParseError()) std::abort();
    }
    if (input.IsArray()) checkItemsAlone(input);
  }
  return 0;
}
