#include "support/standard_streams.h"

#include <cstdlib>
#include <new>

#include <unistd.h>

namespace ferno {

// Static storage, touched only as far as it is used; never destroyed, since the streams may be
// flushed while the program ends.

OutStream& standardOutput() {
  static char bytes[64 * 1024];
  alignas(DescriptorOutStream) static unsigned char storage[sizeof(DescriptorOutStream)];
  static OutStream* stream = [] {
    OutStream* made = new (storage) DescriptorOutStream(STDOUT_FILENO, bytes, sizeof bytes);
    // A program that returns from main (or calls exit) loses nothing still buffered.
    std::atexit([] { standardOutput().flush(); });
    return made;
  }();
  return *stream;
}

OutStream& standardError() {
  alignas(DescriptorOutStream) static unsigned char storage[sizeof(DescriptorOutStream)];
  static OutStream* stream = [] {
    auto* made = new (storage) DescriptorOutStream(STDERR_FILENO, nullptr, 0);
    made->tie(&standardOutput());
    return made;
  }();
  return *stream;
}

InStream& standardInput() {
  alignas(DescriptorInStream) static unsigned char storage[sizeof(DescriptorInStream)];
  static InStream* stream = new (storage) DescriptorInStream(STDIN_FILENO);
  return *stream;
}

}  // namespace ferno
