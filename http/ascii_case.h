#pragma once
// ASCII case helpers for header and member names.
#include <string>
#include <string_view>

namespace ferno::http {

std::string asciiLower(std::string_view s);
bool equalFoldASCII(std::string_view a, std::string_view b);

}  // namespace ferno::http
