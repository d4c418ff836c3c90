#include "output/render_json.h"
#include "output/write_all.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/out_stream.h"

namespace ferno::output {

Status renderJSON(std::string_view body, OutStream& out, const Palette* colour) {
  auto parts = JsonParts::open(body);
  if (!parts) return writeUnrendered(out, body);
  return renderJSON(*parts, out, colour);
}

Status renderJSON(const JsonParts& parts, OutStream& out, const Palette* colour) {
  // A list answer is decoded and written one element at a time (a wrapped one member by member, the
  // elements of its arrays one at a time), so that its size in memory stays that of the body.
  JsonWriter w(JsonStyle::Indented, out);
  w.colour(colour);
  auto write = [&](const rapidjson::Value& v) { w.value(v); };
  if (parts.kind() == JsonParts::Kind::Array) {
    w.beginArray();
    parts.forEachElement(parts.elements(), write);
    w.endArray();
  } else if (parts.kind() == JsonParts::Kind::Object) {
    w.beginObject();
    for (const JsonParts::Member* m : parts.sortedMembers()) {
      w.key(m->key);
      if (m->isArray) {
        w.beginArray();
        parts.forEachElement(parts.elementsOf(*m), write);
        w.endArray();
      } else if (const std::string_view text = parts.text(m->value); text.front() == '"') {
        // Written straight from the text: a string of many megabytes is not copied to be decoded.
        w.stringLiteral(text);
      } else {
        parts.forEach({&m->value, 1}, write);
      }
    }
    w.endObject();
  } else {
    const JsonParts::Span whole = parts.whole();
    parts.forEach({&whole, 1}, write);
  }
  w.newline();
  if (!w.flush()) return fail(writeError());
  return {};
}

}  // namespace ferno::output
