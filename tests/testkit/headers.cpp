/*
 * Looks up HTTP headers by scanning the list from the front.
 */
#include "tests/testkit/headers.h"

#include <strings.h>

namespace ferno::testkit {

bool sameHeaderName(std::string_view a, std::string_view b) {
  // The sizes must match first: strncasecmp reads up to a.size() characters from both views, and b
  // could be shorter.
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string headerValue(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (sameHeaderName(key, name)) return value;
  return "";
}

bool hasHeader(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (sameHeaderName(key, name)) return true;
  return false;
}

}  // namespace ferno::testkit
