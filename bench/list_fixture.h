#pragma once
// What the benchmarks render: a list answer shaped like the one bench/gen_list.awk writes, and an
// output stream that drops what it is given, so writers are timed without a terminal or a file.
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

#include "support/out_stream.h"

namespace ferno::bench {

// A JSON array of `records` key records (about 370 bytes each).
std::string listAnswer(std::size_t records);

class NullBuffer final : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

class NullStream final : public ferno::OutStream {
 public:
  NullStream() : ferno::OutStream(&buffer_) {}

 private:
  NullBuffer buffer_;
};

}  // namespace ferno::bench
