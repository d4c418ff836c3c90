#pragma once
// Writing rendered text to the output stream with the stream's failure as an error.
#include <string_view>

#include "support/error.h"
#include "support/out_stream.h"

namespace ferno::output {

// Writes `text` to `out`; fails with "write output: ..." when the stream is or goes bad.
Status writeAll(OutStream& out, std::string_view text);

// Writes a body that is not JSON as it is, except on a terminal: there its control characters are
// escaped as error texts are (line feeds and tabs stay), so an answer cannot steer the terminal
// (titles, colours, cursor, clipboard). Anywhere else the bytes pass unchanged.
Status writeUnrendered(OutStream& out, std::string_view body);

// The error for a stream that went bad.
Error writeError();

}  // namespace ferno::output
