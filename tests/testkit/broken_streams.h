#pragma once
// Streams whose every write or read fails, as a closed pipe or a failing disk does. They leave errno
// as it was, so a message falls back to its text for a failure without a cause.
#include <cstddef>

#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::testkit {

class BrokenOutput final : public OutStream {
 private:
  bool append(std::string_view) override {
    return false;
  }
};

class BrokenInput final : public InStream {
 public:
  std::ptrdiff_t read(char*, std::size_t) override {
    return -1;
  }
};

}  // namespace ferno::testkit
