#pragma once
// Tables made at build time as offsets into one text pool and ranges of other tables, so that a
// table of thousands of rows holds no pointers for the loader to fix at start-up.
#include <cstdint>
#include <string_view>

namespace ferno {

// Bytes [Offset, Offset + Size) of a pool; empty when Size is 0.
struct TextRef {
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
};

// Rows [First, First + Count) of another table.
struct Range {
  std::uint32_t First = 0;
  std::uint32_t Count = 0;
};

inline std::string_view textAt(std::string_view pool, TextRef at) {
  return at.Size == 0 ? std::string_view{} : pool.substr(at.Offset, at.Size);
}

}  // namespace ferno
