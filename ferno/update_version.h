#pragma once
// Release versions, compared to decide whether an update is newer.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/error.h"

namespace ferno {

// Versions: an optional leading "v", one to three dot-separated numbers, an optional "-pre-release".
struct ParsedVersion {
  std::int64_t major = 0, minor = 0, patch = 0;
  std::string preRelease;
};
std::string cleanVersion(std::string_view text);
Result<ParsedVersion> parseVersion(std::string_view text);
// -1 when current is older than latest, 0 when equal, 1 when newer.
Result<int> compareVersions(std::string_view current, std::string_view latest);

}  // namespace ferno
