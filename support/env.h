#pragma once
// Reading the process environment: the one place the program calls getenv.
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

// The value of the environment variable `name`; "" when it is unset, empty, or `name` is "".
std::string envValue(std::string_view name);
// The value of the environment variable `name` as it is, or nothing when it is unset (to put it
// back later exactly as it was).
std::optional<std::string> envLookup(std::string_view name);

}  // namespace ferno
