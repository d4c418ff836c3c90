#pragma once
// Text helpers used by the manifest and hosts code until the shared Unicode text helpers exist.
// White space follows Unicode (as the trimming rules require); case mapping covers ASCII only.
#include <string>
#include <string_view>
#include <vector>

namespace ferno::config::text {

// Removes Unicode white space at both ends.
std::string_view trimSpace(std::string_view s);
// Splits around runs of Unicode white space; no empty fields.
std::vector<std::string_view> fields(std::string_view s);
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);

}  // namespace ferno::config::text
