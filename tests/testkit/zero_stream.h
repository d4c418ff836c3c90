#pragma once
// An input stream of zero bytes, as `< /dev/zero` gives, without holding them in memory: a fixed
// number of them, or an endless supply.
#include <cstddef>
#include <istream>
#include <limits>
#include <streambuf>

namespace ferno::testkit {

class ZeroStream : public std::istream {
 public:
  explicit ZeroStream(std::size_t bytes = std::numeric_limits<std::size_t>::max())
      : std::istream(&buffer_), buffer_(bytes) {}

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::size_t bytes) : left_(bytes) {}

   protected:
    int_type underflow() override {
      if (left_ == 0) return traits_type::eof();
      const std::size_t n = left_ < sizeof chunk_ ? left_ : sizeof chunk_;
      left_ -= n;
      setg(chunk_, chunk_, chunk_ + n);
      return traits_type::to_int_type(chunk_[0]);
    }

   private:
    std::size_t left_;
    char chunk_[65536] = {};
  };

  Buffer buffer_;
};

}  // namespace ferno::testkit
