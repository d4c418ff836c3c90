#pragma once
#include <string>

namespace ferno {

// What the build recorded about the checkout it was built from (nothing when not built from git).
struct BuildMetadata {
  bool recorded = false;
  std::string moduleVersion;  // version tag or project version, "+dirty" when modified
  std::string revision;
  std::string commitTime;
  std::string modified;       // "true" when the working tree had local modifications
};

// Defined by the file the build generates.
BuildMetadata recordedBuildMetadata();

}  // namespace ferno
