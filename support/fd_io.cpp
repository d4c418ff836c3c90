#include "support/fd_io.h"

#include <cerrno>

#include <unistd.h>

#include "support/os_error.h"

namespace ferno {

Status writeAll(int fd, std::string_view data, std::string_view path) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(osError("write", path, errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace ferno
