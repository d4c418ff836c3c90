#pragma once
// Where the program reads its input from: standard input, or a string in tests. Reaching the end is
// no state of the stream, so a later prompt may read again after a read that found nothing.
#include <cstddef>
#include <string>

namespace ferno {

class InStream {
 public:
  InStream(const InStream&) = delete;
  InStream& operator=(const InStream&) = delete;
  virtual ~InStream() = default;

  // Reads up to `size` bytes into `data`: how many were read, 0 at the end of the input, -1 when
  // reading failed (errno tells why).
  virtual std::ptrdiff_t read(char* data, std::size_t size) = 0;
  // The descriptor read from, or -1 when the input comes from elsewhere.
  virtual int descriptor() const { return -1; }

 protected:
  InStream() = default;
};

// The bytes of a string, read once from the start.
class StringInStream final : public InStream {
 public:
  explicit StringInStream(std::string text = {}) : text_(std::move(text)) {}
  std::ptrdiff_t read(char* data, std::size_t size) override;

 private:
  std::string text_;
  std::size_t read_ = 0;
};

// An open descriptor (not owned), read without a buffer of its own so that what one reader leaves is
// there for the next (a prompt after a piped body, a child process). Interrupted reads are repeated.
class DescriptorInStream final : public InStream {
 public:
  explicit DescriptorInStream(int fd) noexcept : fd_(fd) {}
  std::ptrdiff_t read(char* data, std::size_t size) override;
  int descriptor() const override { return fd_; }

 private:
  int fd_;
};

}  // namespace ferno
