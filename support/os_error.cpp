/*
 * Builds system-call errors from the operation, the path and strerror's reason with a lower-case
 * start.
 */
#include "support/os_error.h"

#include <cstring>

#include "support/ascii.h"

namespace ferno {

std::string errnoText(int code) {
  return lowerAsciiInitial(std::strerror(code));
}

Error osError(std::string_view op, std::string_view path, int code) {
  return errorf("{} {}: {}", op, path, errnoText(code));
}

}  // namespace ferno
