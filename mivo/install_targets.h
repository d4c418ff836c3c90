#pragma once
// Target folders of an install: the chosen hosts grouped by the folder they install into, so hosts
// that share a skills folder share one installation.
#include <string>
#include <vector>

#include "mivo/problem.h"
#include "support/error.h"

namespace mivo {

struct TargetGroup {
  std::vector<std::string> HostIDs{};  // in host order
  std::string SkillName{};
  std::string TargetDir{};  // the host's skills folder for the scope joined with the skill name
};

struct InstallTargets {
  std::vector<TargetGroup> groups{};  // by TargetDir, byte-wise ascending
  Problems problems{};                // "unknown-host", "unsupported-scope"
  std::vector<std::string> hostIDs{}; // every group's HostIDs, in group order
};

ferno::Result<InstallTargets> ResolveInstallTargets(const std::string& home, const std::string& cwd,
                                                    const std::string& hostsFile, const std::string& mode,
                                                    const std::vector<std::string>& ids, const Scope& scope,
                                                    const std::string& skillName);

}  // namespace mivo
