#pragma once
// C++ source text for build-time tools that write data as code.
#include <string>
#include <string_view>

namespace ferno {

// A C++ string literal holding exactly `bytes`, whatever the source character set: printable ASCII
// as it is, the rest as three-digit octal escapes (which never swallow a following digit), and '?'
// escaped so that no trigraph forms.
std::string cppStringLiteral(std::string_view bytes);

}  // namespace ferno
