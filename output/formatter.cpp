/*
 * Resolves an output format name to one of four formatter objects and renders a response body
 * through it. The objects are stateless constants with static storage, so the pointers that
 * lookupFormatter gives out stay valid and are never freed by a caller. checkFormat turns a failed
 * lookup into an error, and FormatOutput relies on that check before it dereferences the result of
 * its own lookup.
 */
#include "output/formatter.h"

#include <algorithm>
#include <array>
#include <utility>

#include "output/render_json.h"
#include "output/render_yaml.h"
#include "output/table.h"
#include "output/write_all.h"
#include "support/out_stream.h"

namespace ferno::output {
namespace {

class tableFormatter final : public Formatter {
 public:
  Status Format(OutStream& out, std::string_view body, const RenderHints& hints) const override {
    return renderTable(body, out, hints);
  }
};

class jsonFormatter final : public Formatter {
 public:
  Status Format(OutStream& out, std::string_view body, const RenderHints& hints) const override {
    return renderJSON(body, out, hints.Colour);
  }
};

class yamlFormatter final : public Formatter {
 public:
  Status Format(OutStream& out, std::string_view body, const RenderHints& hints) const override {
    return renderYAML(body, out, hints.Colour);
  }
};

// The only format that ignores the hints: neither the list path, the columns nor the palette
// affects what is written.
class rawFormatter final : public Formatter {
 public:
  Status Format(OutStream& out, std::string_view body, const RenderHints&) const override {
    return writeAll(out, body);
  }
};

// Constant tables: building the maps they replace took 4,200 of the 437,000 instructions of
// `vorn --version` (measured), only to offer the names to -o.
const tableFormatter kTable{};
const jsonFormatter kJSON{};
const yamlFormatter kYAML{};
const rawFormatter kRaw{};

// Neither member owns anything: `name` views a string literal and `formatter` points at one of the
// constants above.
struct Entry {
  std::string_view name;
  const Formatter* formatter;
};
// Every accepted name; "" is the default.
constexpr std::array<Entry, 6> kFormatters{{
    {"", &kTable}, {"table", &kTable}, {"json", &kJSON}, {"yaml", &kYAML}, {"yml", &kYAML}, {"raw", &kRaw}}};
// Other names of a format, left out of the names offered.
constexpr std::array<std::string_view, 1> kAliases{"yml"};

}  // namespace

const Formatter* lookupFormatter(std::string_view name) {
  // The comparison is exact, so "JSON" finds nothing while "yml" and "yaml" give the same object.
  for (const Entry& entry : kFormatters)
    if (entry.name == name) return entry.formatter;
  return nullptr;
}

Status checkFormat(std::string_view name) {
  if (lookupFormatter(name) == nullptr)
    return failf("unknown output format: {} (supported: table|json|yaml|raw)", name);
  return {};
}

Status FormatOutput(std::string_view body, std::string_view format, OutStream& out,
                    const RenderHints& hints) {
  // Tested before the name, so an empty body succeeds even with an unknown format.
  if (body.empty()) return {};
  VORN_TRY(checkFormat(format));
  return lookupFormatter(format)->Format(out, body, hints);
}

std::vector<std::string> FormatterNames() {
  std::vector<std::string> names;
  for (const char* preferred : {"table", "json", "yaml", "raw"})
    if (lookupFormatter(preferred) != nullptr) names.emplace_back(preferred);
  // The others in ascending byte order.
  std::vector<std::string> others;
  for (const Entry& entry : kFormatters) {
    // Skips the default entry and the aliases, which lookupFormatter still accepts.
    if (entry.name.empty() || std::find(kAliases.begin(), kAliases.end(), entry.name) != kAliases.end()) continue;
    // Leaves only names missing from the preferred list; with the present table none remain, and
    // an added "csv" would follow "raw".
    if (std::find(names.begin(), names.end(), entry.name) != names.end()) continue;
    others.emplace_back(entry.name);
  }
  std::sort(others.begin(), others.end());
  names.insert(names.end(), others.begin(), others.end());
  return names;
}

}  // namespace ferno::output
