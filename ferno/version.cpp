#include "ferno/version.h"

#include "ferno/build_metadata.h"

namespace ferno {

VersionTriple resolveVersion(const BuildStrings& build, const std::string& moduleVersion,
                             const std::string& revision, const std::string& commitTime, bool modified) {
  VersionTriple out{build.version, build.commit, build.date};
  if (build.version == "dev") {
    std::string v = moduleVersion;
    constexpr std::string_view dirty = "+dirty";
    // The commit carries the modified state, so the version drops it: "v1.2.0+dirty" becomes
    // "v1.2.0", while an empty or "(devel)" module version leaves "dev" in place.
    if (v.ends_with(dirty)) v.resize(v.size() - dirty.size());
    if (!v.empty() && v != "(devel)") out.version = v;
  }
  if (build.commit == "none" && !revision.empty()) out.commit = modified ? revision + "+dirty" : revision;
  if (build.date == "unknown" && !commitTime.empty()) out.date = commitTime;
  return out;
}

VersionTriple VersionInfo(const BuildStrings& build) {
  BuildMetadata meta = recordedBuildMetadata();
  if (!meta.recorded) return {build.version, build.commit, build.date};
  return resolveVersion(build, meta.moduleVersion, meta.revision, meta.commitTime, meta.modified == "true");
}

std::string versionInfo(const BuildStrings& build) {
  VersionTriple v = VersionInfo(build);
  return v.version + " (" + v.commit + ", " + v.date + ")";
}

}  // namespace ferno
