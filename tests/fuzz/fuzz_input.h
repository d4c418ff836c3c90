#pragma once
// Splitting one fuzz input into the several texts a target needs.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace ferno::fuzz {

inline std::string_view asText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The text before the first `separator` and the text after it (empty when there is none).
inline std::pair<std::string_view, std::string_view> splitOnce(std::string_view text, char separator) {
  auto at = text.find(separator);
  if (at == std::string_view::npos) return {text, std::string_view()};
  return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace ferno::fuzz
