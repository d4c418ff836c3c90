#include "support/out_stream.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace ferno {

namespace {

bool writeFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

bool DescriptorOutStream::append(std::string_view text) {
  if (tied_) tied_->flush();
  if (text.size() <= size_ - used_) {
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    return true;
  }
  if (!sync()) return false;
  if (text.size() >= size_) return writeFully(fd_, text.data(), text.size());
  std::memcpy(buffer_, text.data(), text.size());
  used_ = text.size();
  return true;
}

bool DescriptorOutStream::sync() {
  const std::size_t pending = used_;
  // The pending bytes are dropped either way: after a failed write the stream is unusable.
  used_ = 0;
  return pending == 0 || writeFully(fd_, buffer_, pending);
}

}  // namespace ferno
