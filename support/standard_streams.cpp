#include "support/standard_streams.h"

#include <cerrno>
#include <cstring>
#include <ios>
#include <iostream>
#include <new>
#include <system_error>

#include <unistd.h>

namespace ferno {

namespace {

// Writes all of [data, data + n); false when the descriptor refuses.
bool writeFully(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, data, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

DescriptorBuffer::DescriptorBuffer(int fd, char* buffer, std::size_t size) noexcept
    : fd_(fd), buffer_(buffer), size_(size) {
  setp(buffer_, buffer_ + size_);
}

bool DescriptorBuffer::drain() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  // The pending bytes are dropped either way: after a failed write the stream is unusable.
  setp(buffer_, buffer_ + size_);
  return pending == 0 || writeFully(fd_, buffer_, pending);
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize n) {
  const std::size_t count = static_cast<std::size_t>(n);
  const std::size_t room = static_cast<std::size_t>(epptr() - pptr());
  if (count <= room) {
    std::memcpy(pptr(), data, count);
    pbump(static_cast<int>(count));
    return n;
  }
  if (!drain()) return 0;
  if (count >= size_) return writeFully(fd_, data, count) ? n : 0;
  std::memcpy(pptr(), data, count);
  pbump(static_cast<int>(count));
  return n;
}

int DescriptorBuffer::sync() { return drain() ? 0 : -1; }

DescriptorBuffer::int_type DescriptorBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_, size_);
    if (got < 0 && errno == EINTR) continue;
    // The stream turns this into badbit, so a failed read is not taken for the end of the input.
    if (got < 0) throw std::ios_base::failure("read", std::error_code(errno, std::system_category()));
    if (got == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(*gptr());
  }
}

void useDescriptorStandardStreams() {
  // Static storage, touched only as far as it is used; never destroyed, since the streams may be
  // flushed while the program ends.
  static char inBytes[64 * 1024];
  static char outBytes[64 * 1024];
  static char errBytes[4 * 1024];
  alignas(DescriptorBuffer) static unsigned char storage[3][sizeof(DescriptorBuffer)];
  auto* in = new (storage[0]) DescriptorBuffer(STDIN_FILENO, inBytes, sizeof inBytes);
  auto* out = new (storage[1]) DescriptorBuffer(STDOUT_FILENO, outBytes, sizeof outBytes);
  auto* err = new (storage[2]) DescriptorBuffer(STDERR_FILENO, errBytes, sizeof errBytes);
  std::cin.rdbuf(in);
  std::cout.rdbuf(out);
  std::cerr.rdbuf(err);
}

}  // namespace ferno
