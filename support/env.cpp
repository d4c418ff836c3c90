#include "support/env.h"

#include <cstdlib>

namespace ferno {

std::string envValue(std::string_view name) {
  if (name.empty()) return {};
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

}  // namespace ferno
