#pragma once
// Flat byte records made at build time and read in place at run time: 32-bit little-endian numbers
// and length-prefixed texts. Reading never goes past the end; a short record reads as zeros and
// empty texts and marks the reader failed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ferno::catalog {

// Written in place of a text's length: the text equals the one the reader names (see textOr).
inline constexpr std::uint32_t kSameText = 0xffffffff;

inline void appendNumber(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

inline void appendText(std::string& out, std::string_view text) {
  appendNumber(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// The number at `at` in `bytes`, which must hold four bytes there.
inline std::uint32_t numberAt(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint32_t number() {
    if (bytes_.size() - at_ < 4) return failed();
    const std::uint32_t v = numberAt(bytes_, at_);
    at_ += 4;
    return v;
  }

  std::string_view text() { return textOr({}); }

  // A text, or `same` where the record holds kSameText instead of a length.
  std::string_view textOr(std::string_view same) {
    const std::uint32_t size = number();
    if (size == kSameText) return same;
    if (bytes_.size() - at_ < size) return failed(), std::string_view();
    std::string_view v = bytes_.substr(at_, size);
    at_ += size;
    return v;
  }

  bool ok() const { return ok_; }

 private:
  std::uint32_t failed() {
    ok_ = false;
    at_ = bytes_.size();
    return 0;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace ferno::catalog
