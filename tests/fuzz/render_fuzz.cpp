// Answers from the server through every output format. Pretty JSON of a JSON answer must itself be
// JSON.
#include <cstdlib>
#include <sstream>
#include <string>
#include <rapidjson/document.h>

#include "output/formatter.h"
#include "output/render_json.h"
#include "support/out_stream.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ferno;
  std::string_view body = fuzz::asText(data, size);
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
  }
  return 0;
}
