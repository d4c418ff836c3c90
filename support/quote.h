#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// Double-quoted form with backslash escapes for quotes, backslashes and non-printable characters
// (invalid UTF-8 bytes as \xNN), as messages show user values: quote("a\"b") == "\"a\\\"b\"".
std::string quote(std::string_view s);

// "[a b c]": list elements separated by single blanks inside square brackets.
std::string bracketList(const std::vector<std::string>& items);

}  // namespace ferno
