#pragma once
// Small text helpers of the HTTP layer.
#include <string>
#include <string_view>

namespace ferno::http {

// Trims ASCII and Unicode white space (U+0085, U+00A0, U+2000..U+200A, U+3000, ...) from both ends.
std::string_view trimSpace(std::string_view s);
std::string asciiLower(std::string_view s);
bool equalFoldASCII(std::string_view a, std::string_view b);

}  // namespace ferno::http
