/*
 * Reads input from a string or a descriptor behind one interface, with 0 for the end in both.
 */
#include "support/in_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace ferno {

std::ptrdiff_t StringInStream::read(char* data, std::size_t size) {
  // read_ never passes the text's size, so the subtraction cannot wrap.
  const std::size_t n = std::min(size, text_.size() - read_);
  std::memcpy(data, text_.data() + read_, n);
  read_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

std::ptrdiff_t DescriptorInStream::read(char* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, data, size);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

}  // namespace ferno
