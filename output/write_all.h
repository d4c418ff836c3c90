#pragma once
// Writing rendered text to the output stream with the stream's failure as an error.
#include <string_view>

#include "support/error.h"
#include "support/out_stream.h"

namespace ferno::output {

// Writes `text` to `out`; fails with "write output: ..." when the stream is or goes bad.
Status writeAll(OutStream& out, std::string_view text);

// The error for a stream that went bad.
Error writeError();

}  // namespace ferno::output
