#pragma once
// Sorted, non-overlapping code point ranges of Unicode character classes (generated data).
#include <span>

namespace ferno::unicode_tables {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// General category L (all letters).
std::span<const CodePointRange> letters();
// General category Lu (upper-case letters).
std::span<const CodePointRange> upper();
// General category Ll (lower-case letters).
std::span<const CodePointRange> lower();
// General category Nd (decimal digits of every script).
std::span<const CodePointRange> digits();

}  // namespace ferno::unicode_tables
