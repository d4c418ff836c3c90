#include <ostream>

#include "output/formatter.h"
#include "output/write_all.h"
#include "support/json_value.h"
#include "support/json_writer.h"

namespace ferno::output {

Status renderJSON(std::string_view body, std::ostream& out) {
  auto doc = decodeJSON(body);
  if (!doc) return writeAll(out, body);
  JsonWriter w(JsonStyle::Indented, out);
  w.value(*doc).newline();
  if (!w.flush()) return fail(writeError());
  return {};
}

}  // namespace ferno::output
