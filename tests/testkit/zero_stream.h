#pragma once
// An input stream of zero bytes, as `< /dev/zero` gives, without holding them in memory: a fixed
// number of them, or an endless supply.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "support/in_stream.h"

namespace ferno::testkit {

class ZeroStream : public InStream {
 public:
  explicit ZeroStream(std::size_t bytes = std::numeric_limits<std::size_t>::max()) : left_(bytes) {}

  std::ptrdiff_t read(char* data, std::size_t size) override {
    const std::size_t n = std::min({size, left_, std::size_t{65536}});
    std::memset(data, 0, n);
    left_ -= n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::size_t left_;
};

}  // namespace ferno::testkit
