#include "output/formatter.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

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

class rawFormatter final : public Formatter {
 public:
  Status Format(OutStream& out, std::string_view body, const RenderHints&) const override {
    return writeAll(out, body);
  }
};

struct Registry {
  std::map<std::string, const Formatter*, std::less<>> formatters;
  std::map<std::string, std::string, std::less<>> aliases;  // alias -> canonical name
};

const Registry& registry() {
  static const tableFormatter table;
  static const jsonFormatter json;
  static const yamlFormatter yaml;
  static const rawFormatter raw;
  static const Registry r{
      {{"", &table}, {"table", &table}, {"json", &json}, {"yaml", &yaml}, {"yml", &yaml}, {"raw", &raw}},
      {{"yml", "yaml"}},
  };
  return r;
}

}  // namespace

const Formatter* lookupFormatter(std::string_view name) {
  const auto& formatters = registry().formatters;
  auto it = formatters.find(name);
  return it == formatters.end() ? nullptr : it->second;
}

Status checkFormat(std::string_view name) {
  if (lookupFormatter(name) == nullptr)
    return failf("unknown output format: {} (supported: table|json|yaml|raw)", name);
  return {};
}

Status FormatOutput(std::string_view body, std::string_view format, OutStream& out,
                    const RenderHints& hints) {
  if (body.empty()) return {};
  VORN_TRY(checkFormat(format));
  return lookupFormatter(format)->Format(out, body, hints);
}

std::vector<std::string> FormatterNames() {
  const Registry& r = registry();
  std::vector<std::string> names;
  for (const char* preferred : {"table", "json", "yaml", "raw"})
    if (r.formatters.contains(std::string_view(preferred))) names.emplace_back(preferred);
  // The map iterates in ascending byte order.
  for (const auto& [name, formatter] : r.formatters) {
    if (name.empty() || r.aliases.contains(name)) continue;
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
  }
  return names;
}

}  // namespace ferno::output
