#pragma once
// Reading the process environment: the one place the program calls getenv.
#include <string>
#include <string_view>

namespace ferno {

// The value of the environment variable `name`; "" when it is unset, empty, or `name` is "".
std::string envValue(std::string_view name);

}  // namespace ferno
