#pragma once
// YAML scalar text for a string: plain when a YAML reader would read it back as the same string,
// else double-quoted with escapes.
#include <string>
#include <string_view>

namespace ferno::config {

std::string yamlScalar(std::string_view s);

}  // namespace ferno::config
