#pragma once
// What the benchmarks render: a list answer shaped like the one bench/gen_list.awk writes, and an
// output stream that drops what it is given, so writers are timed without a terminal or a file.
#include <cstddef>
#include <string>

#include "support/out_stream.h"

namespace ferno::bench {

// A JSON array of `records` key records (about 370 bytes each).
std::string listAnswer(std::size_t records);

class NullStream final : public ferno::OutStream {
 private:
  bool append(std::string_view) override { return true; }
};

}  // namespace ferno::bench
