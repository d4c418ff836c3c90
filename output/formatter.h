#pragma once
// Output formats: the registry of named formatters and the entry point that renders a response body.
#include <string>
#include <string_view>
#include <vector>

#include "output/render_hints.h"
#include "support/error.h"
#include "support/out_stream.h"
#include "support/palette.h"

namespace ferno::output {

class Formatter {
 public:
  virtual ~Formatter() = default;
  // Renders `body` on `out`. A body that is not JSON is written unchanged (on a terminal with its
  // control characters escaped, except by the raw format).
  virtual Status Format(OutStream& out, std::string_view body, const RenderHints& hints) const = 0;
};

// The formatter registered under `name` (exactly as typed: "", "table", "json", "yaml", "yml",
// "raw"); nullptr for any other name.
const Formatter* lookupFormatter(std::string_view name);

// Fails with "unknown output format: <name> (supported: table|json|yaml|raw)" unless a formatter is
// registered under `name`.
Status checkFormat(std::string_view name);

// Renders `body` in the named format. An empty body writes nothing. An unknown name fails with
// "unknown output format: <name> (supported: table|json|yaml|raw)". Write failures of `out` fail
// with "write output: ..." text.
Status FormatOutput(std::string_view body, std::string_view format, OutStream& out,
                    const RenderHints& hints);

// The format names for the catalog: table, json, yaml, raw.
std::vector<std::string> FormatterNames();

}  // namespace ferno::output
