#pragma once
// The program's standard streams, read and written straight through the descriptors.
#include <cstddef>
#include <streambuf>

namespace ferno {

// A stream buffer over one descriptor: output is gathered in `buffer` and written with write(2)
// (pieces at least as large as the buffer go out directly); input is read with read(2). It owns
// neither the descriptor nor the buffer. A failed write or read sets the stream's badbit (a read
// error is not the end of the input); interrupted calls are repeated. One buffer serves one
// direction.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int fd, char* buffer, std::size_t size) noexcept;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize n) override;
  int sync() override;
  int_type underflow() override;

 private:
  bool drain();

  int fd_;
  char* buffer_;
  std::size_t size_;
};

// Points std::cin, std::cout and std::cerr at descriptors 0, 1 and 2 through DescriptorBuffers, in
// place of std::ios::sync_with_stdio(false), which builds six file buffers (narrow and wide) the
// program never uses. Call it once, first thing, before anything reads or writes them; C stdio is
// then no longer in step with them. std::cerr keeps writing at every operation.
void useDescriptorStandardStreams();

}  // namespace ferno
