#include <algorithm>
#include <string>

#include "output/render_yaml.h"
#include "output/write_all.h"
#include "support/json_value.h"
#include "support/natural_order.h"
#include "support/out_stream.h"
#include "support/yaml_writer.h"

namespace ferno::output {

Status renderYAML(std::string_view body, OutStream& out, const Palette* colour) {
  auto parts = JsonParts::open(body);
  if (!parts) return writeUnrendered(out, body);
  // A list answer is decoded and written one element at a time (a wrapped one member by member, the
  // elements of its arrays one at a time), so that its size in memory stays that of the body.
  if (parts->kind() == JsonParts::Kind::Array) {
    YamlSequenceWriter sequence(out, colour);
    parts->forEachElement(parts->elements(), [&](const rapidjson::Value& element) { sequence.item(element); });
    if (!sequence.finish()) return fail(writeError());
    return {};
  }
  if (parts->kind() == JsonParts::Kind::Object && !parts->members().empty()) {
    std::vector<const JsonParts::Member*> members = parts->sortedMembers();
    std::stable_sort(members.begin(), members.end(),
                     [](const JsonParts::Member* a, const JsonParts::Member* b) { return naturalLess(a->key, b->key); });
    YamlMappingWriter mapping(out, colour);
    for (const JsonParts::Member* m : members) {
      mapping.key(m->key);
      if (m->isArray) {
        mapping.beginSequence(m->first == m->last);
        parts->forEachElement(parts->elementsOf(*m), [&](const rapidjson::Value& element) { mapping.item(element); });
      } else if (const std::string_view text = parts->text(m->value); text.front() == '"') {
        // Written straight from the text: a string of many megabytes is not copied to be decoded.
        mapping.stringLiteral(text);
      } else {
        parts->forEach({&m->value, 1}, [&](const rapidjson::Value& v) { mapping.value(v); });
      }
    }
    if (!mapping.finish()) return fail(writeError());
    return {};
  }
  bool ok = true;
  const JsonParts::Span whole = parts->whole();
  parts->forEach({&whole, 1}, [&](const rapidjson::Value& doc) { ok = writeYAML(out, doc, colour); });
  if (!ok) return fail(writeError());
  return {};
}

}  // namespace ferno::output
