#pragma once
// Writing to open file descriptors.
#include <string_view>

#include "support/error.h"

namespace ferno {

// Writes all of `data` to `fd`, continuing after short writes and interruptions; false when the
// descriptor refuses (errno tells why).
bool writeFully(int fd, std::string_view data);

// The same, with errors that read "write <path>: <reason>".
Status writeAll(int fd, std::string_view data, std::string_view path);

}  // namespace ferno
