#pragma once
#include <string>

#include "runtime/factory.h"

namespace ferno {

// The build strings a factory carries (Factory::Build).
using runtime::BuildStrings;

struct VersionTriple {
  std::string version, commit, date;
  bool operator==(const VersionTriple&) const = default;
};

VersionTriple resolveVersion(const BuildStrings& build, const std::string& moduleVersion,
                             const std::string& revision, const std::string& commitTime, bool modified);

// The resolved version triple from the build strings and the recorded build metadata.
VersionTriple VersionInfo(const BuildStrings& build);

// "<version> (<commit>, <date>)".
std::string versionInfo(const BuildStrings& build);

}  // namespace ferno
