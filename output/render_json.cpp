#include "output/formatter.h"
#include "output/write_all.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/out_stream.h"

namespace ferno::output {

Status renderJSON(std::string_view body, OutStream& out) {
  // A list answer is decoded and written one element at a time, so that its size in memory stays
  // that of the body.
  auto elements = JsonArrayElements::open(body);
  if (!elements) return writeUnrendered(out, body);
  JsonWriter w(JsonStyle::Indented, out);
  if (*elements) {
    w.beginArray();
    (*elements)->forEach([&](const rapidjson::Value& element) { w.value(element); });
    w.endArray().newline();
  } else {
    auto doc = decodeJSON(body);
    if (!doc) return writeUnrendered(out, body);
    w.value(*doc).newline();
  }
  if (!w.flush()) return fail(writeError());
  return {};
}

}  // namespace ferno::output
