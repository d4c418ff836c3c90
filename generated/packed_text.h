#pragma once
// Texts of a module's packed tables: ranges of one string, so that the tables hold no pointers.
#include <cstdint>
#include <string_view>

namespace ferno::generated {

// Bytes [Offset, Offset + Size) of a table's text; empty when Size is 0.
struct PackedText {
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
};

inline std::string_view textAt(std::string_view text, PackedText at) {
  return at.Size == 0 ? std::string_view{} : text.substr(at.Offset, at.Size);
}

}  // namespace ferno::generated
