#pragma once
// The JSON output format.
#include <string_view>

#include "support/error.h"
#include "support/json_value.h"
#include "support/out_stream.h"
#include "support/palette.h"

namespace ferno::output {

// Pretty JSON (two-space indentation, sorted members, numbers as 64-bit floats) followed by a line
// break; a body that is not exactly one JSON document is written as writeUnrendered writes it.
// With a palette, keys and values are coloured by kind.
Status renderJSON(std::string_view body, OutStream& out, const Palette* colour = nullptr);
// The same for a body already checked and split into parts.
Status renderJSON(const JsonParts& parts, OutStream& out, const Palette* colour = nullptr);

}  // namespace ferno::output
