/*
 * Decodes the inside of a quoted JSON string in steps, keeping in at_ the offset where the next
 * call goes on. Plain stretches are copied whole and escapes are turned into UTF-8. The literal is
 * only viewed, so its bytes must outlive the object.
 */
#include "support/json_string_pieces.h"

#include <algorithm>

#include "support/json_layout.h"
#include "support/utf8.h"

namespace ferno {

bool JsonStringPieces::next(std::string& piece) {
  const std::string_view literal = literal_;
  const std::size_t end = literal.size() - 1;  // the closing quote
  std::size_t i = at_;
  if (i >= end) return false;
  piece.clear();
  auto continuation = [&](std::size_t at) { return (static_cast<unsigned char>(literal[at]) & 0xC0) == 0x80; };
  // Counts bytes of the literal, not decoded ones; a character or escape begun before it is
  // finished, so a piece may read slightly past it.
  const std::size_t stop = std::min(end, i + pieceBytes_);
  // A piece ends before a byte that starts a character, never inside an escape.
  while (i < end && (i < stop || continuation(i))) {
    if (literal[i] != '\\') {
      std::size_t j = i;
      while (j < end && literal[j] != '\\' && (j < stop || continuation(j))) ++j;
      piece.append(literal, i, j - i);
      i = j;
      continue;
    }
    const char e = literal[i + 1];
    if (e != 'u') {
      switch (e) {
        case 'b': piece.push_back('\b'); break;
        case 'f': piece.push_back('\f'); break;
        case 'n': piece.push_back('\n'); break;
        case 'r': piece.push_back('\r'); break;
        case 't': piece.push_back('\t'); break;
        default: piece.push_back(e); break;  // " \ /
      }
      i += 2;
      continue;
    }
    const int unit = jsonEscapedUnit(literal, i);
    i += 6;
    char32_t rune = static_cast<char32_t>(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const int low = jsonEscapedUnit(literal, i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        rune = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
        i += 6;
      }
    }
    utf8::append(piece, rune);  // an unpaired surrogate appends U+FFFD
  }
  at_ = i;
  return true;
}

}  // namespace ferno
