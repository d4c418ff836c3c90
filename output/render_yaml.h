#pragma once
// The YAML output format.
#include <string_view>

#include "support/error.h"
#include "support/out_stream.h"
#include "support/palette.h"

namespace ferno::output {

// Block-style YAML; a body that is not exactly one JSON document is written as writeUnrendered
// writes it.
Status renderYAML(std::string_view body, OutStream& out, const Palette* colour = nullptr);

}  // namespace ferno::output
