#pragma once
#include <string>

namespace ferno {

// Build version strings; the runner overwrites them with non-empty values from the entry point.
struct BuildStrings {
  std::string version = "dev";
  std::string commit = "none";
  std::string date = "unknown";
};
BuildStrings& buildStrings();

struct VersionTriple {
  std::string version, commit, date;
  bool operator==(const VersionTriple&) const = default;
};

VersionTriple resolveVersion(const BuildStrings& build, const std::string& moduleVersion,
                             const std::string& revision, const std::string& commitTime, bool modified);

// The resolved version triple from the build strings and the recorded build metadata.
VersionTriple VersionInfo();

// "<version> (<commit>, <date>)".
std::string versionInfo();

}  // namespace ferno
