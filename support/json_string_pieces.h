#pragma once
// The string a JSON string literal holds, decoded a piece at a time, for strings too large to be
// held decoded whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace ferno {

// Pieces of about this many bytes of the literal: large enough that a piece costs little, small
// enough to stay in the cache.
inline constexpr std::size_t kJsonStringPieceBytes = std::size_t{64} << 10;

class JsonStringPieces {
 public:
  // `literal` has its quotes and stands as in a JSON text that decodes: valid UTF-8, every escape
  // whole. Each piece ends at a character boundary of the decoded string.
  explicit JsonStringPieces(std::string_view literal, std::size_t pieceBytes = kJsonStringPieceBytes)
      : literal_(literal), pieceBytes_(pieceBytes) {}

  // Decodes the next piece into `piece` (replacing what it held); false when none is left. An
  // empty string has no piece.
  bool next(std::string& piece);

 private:
  std::string_view literal_;
  std::size_t pieceBytes_;
  std::size_t at_ = 1;  // past the opening quote
};

}  // namespace ferno
