/*
 * Turns a bad output stream into an Error with the errno text, and escapes a body's control
 * characters only when the descriptor is a terminal.
 */
#include "output/write_all.h"

#include <cerrno>
#include <cstring>

#include "support/out_stream.h"
#include "support/quote.h"
#include "support/terminal.h"

namespace ferno::output {

Error writeError() {
  const int err = errno;
  if (err != 0) return errorf("write output: {}", std::strerror(err));
  return Error("write output: stream error");
}

Status writeAll(OutStream& out, std::string_view text) {
  // Cleared first, so that writeError cannot report a stale errno.
  errno = 0;
  out.write(text);
  if (!out) return fail(writeError());
  return {};
}

Status writeUnrendered(OutStream& out, std::string_view body) {
  if (!isTerminal(out.descriptor())) return writeAll(out, body);
  return writeAll(out, terminalSafe(body, LineBreaks::Keep));
}

}  // namespace ferno::output
