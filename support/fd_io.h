#pragma once
// Writing to open file descriptors.
#include <string_view>

#include "support/error.h"

namespace ferno {

// Writes all of `data` to `fd`, continuing after short writes and interruptions; false when the
// descriptor refuses (errno tells why).
bool writeFully(int fd, std::string_view data);

}  // namespace ferno
