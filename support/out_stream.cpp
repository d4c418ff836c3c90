#include "support/out_stream.h"

#include <cstring>

#include "support/fd_io.h"

namespace ferno {

bool DescriptorOutStream::append(std::string_view text) {
  if (tied_) tied_->flush();
  if (text.size() <= size_ - used_) {
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    return true;
  }
  if (!sync()) return false;
  if (text.size() >= size_) return writeFully(fd_, text);
  std::memcpy(buffer_, text.data(), text.size());
  used_ = text.size();
  return true;
}

bool DescriptorOutStream::sync() {
  const std::size_t pending = used_;
  // The pending bytes are dropped either way: after a failed write the stream is unusable.
  used_ = 0;
  return pending == 0 || writeFully(fd_, std::string_view(buffer_, pending));
}

}  // namespace ferno
