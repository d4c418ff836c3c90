/*
 * Lookups return copies, so later environment changes do not affect them.
 */
#include "support/env.h"

#include <cstdlib>

namespace ferno {

std::string envValue(std::string_view name) { return envLookup(name).value_or(std::string()); }

std::optional<std::string> envLookup(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // getenv needs a terminated string, which a view does not guarantee.
  const char* v = std::getenv(std::string(name).c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

}  // namespace ferno
