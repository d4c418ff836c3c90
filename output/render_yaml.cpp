#include <ostream>
#include <string>

#include "output/formatter.h"
#include "output/write_all.h"
#include "support/json_value.h"
#include "support/yaml_writer.h"

namespace ferno::output {

Status renderYAML(std::string_view body, std::ostream& out) {
  auto doc = decodeJSON(body);
  if (!doc) return writeAll(out, body);
  if (!writeYAML(out, *doc)) return fail(writeError());
  return {};
}

}  // namespace ferno::output
