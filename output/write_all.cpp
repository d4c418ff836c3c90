/*
 * Writes text and turns a failed stream into an error, clearing errno first so that a leftover
 * code is not reported as the reason.
 */
#include "output/write_all.h"

#include <cerrno>
#include <cstring>

#include "support/out_stream.h"

namespace ferno::output {

Error writeError() {
  const int err = errno;
  if (err != 0) return errorf("write output: {}", std::strerror(err));
  return Error("write output: stream error");
}

Status writeAll(OutStream& out, std::string_view text) {
  errno = 0;
  out.write(text);
  if (!out) return fail(writeError());
  return {};
}

}  // namespace ferno::output
