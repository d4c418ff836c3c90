#include <string>

#include "output/formatter.h"
#include "output/write_all.h"
#include "support/json_value.h"
#include "support/out_stream.h"
#include "support/yaml_writer.h"

namespace ferno::output {

Status renderYAML(std::string_view body, OutStream& out) {
  // A list answer is decoded and written one element at a time, so that its size in memory stays
  // that of the body.
  auto elements = JsonArrayElements::open(body);
  if (!elements) return writeUnrendered(out, body);
  if (*elements) {
    YamlSequenceWriter sequence(out);
    (*elements)->forEach([&](const rapidjson::Value& element) { sequence.item(element); });
    if (!sequence.finish()) return fail(writeError());
    return {};
  }
  auto doc = decodeJSON(body);
  if (!doc) return writeUnrendered(out, body);
  if (!writeYAML(out, *doc)) return fail(writeError());
  return {};
}

}  // namespace ferno::output
