#pragma once
// UTF-8 decoding with the replacement rule used across the program: every byte that does not start
// a valid, shortest-form encoding of a scalar value decodes as U+FFFD with a width of one byte.
#include <cstddef>
#include <string>
#include <string_view>

namespace ferno::utf8 {

inline constexpr char32_t kRuneError = 0xFFFD;

struct Decoded {
  char32_t rune;     // kRuneError for an invalid byte
  std::size_t size;  // bytes consumed: 1 to 4; 1 for an invalid byte; 0 only at the end of s
};

// Decodes the code point that starts at byte `pos` of `s`.
Decoded decode(std::string_view s, std::size_t pos);

// Appends the UTF-8 encoding of `r`; surrogates and values above U+10FFFF append U+FFFD.
void append(std::string& out, char32_t r);

// Whether the whole text is valid UTF-8.
bool valid(std::string_view s);

// Number of code points, an invalid byte counting as one.
std::size_t runeCount(std::string_view s);

// The text with every invalid byte replaced by U+FFFD (returned unchanged when already valid).
std::string sanitize(std::string_view s);

}  // namespace ferno::utf8
