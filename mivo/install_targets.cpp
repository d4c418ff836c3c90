/*
 * Works out where a skill goes: it picks the hosts, finds each one's folder for the scope and
 * merges hosts whose target path is the same. Unknown names and hosts without a folder become
 * problems beside the usable groups, so a result can hold both and the caller decides whether to
 * go on.
 */
#include "mivo/install_targets.h"

#include <algorithm>

#include "mivo/host_registry.h"
#include "mivo/paths.h"

namespace mivo {

ferno::Result<InstallTargets> ResolveInstallTargets(const std::string& home, const std::string& cwd,
                                                    const std::string& hostsFile, const std::string& modeIn,
                                                    const std::vector<std::string>& ids, const Scope& scope,
                                                    const std::string& skillName) {
  auto registry = LoadHostSpec(hostsFile);
  if (!registry) return ferno::fail(registry.error());
  auto [h, c] = defaults(home, cwd);
  const std::string mode = modeIn.empty() ? "auto" : modeIn;

  InstallTargets out;
  std::vector<Host> hosts;
  if (mode == "auto") {
    // h and c are already filled in, so detection and the folder choice below work from the same
    // directories.
    auto detected = DetectHosts(h, c, hostsFile, scope);
    if (!detected) return ferno::fail(detected.error());
    hosts = std::move(*detected);
  } else {
    auto [resolved, problems] = ResolveHosts(mode, ids, *registry);
    hosts = std::move(resolved);
    out.problems = std::move(problems);
  }

  for (const Host& host : hosts) {
    const std::string folder = chooseScopePath(scope, h, c, host);
    if (folder.empty()) {
      out.problems.push_back(
          {{"hostId", host.ID}, {"skillName", skillName}, {"scope", scope}, {"reason", "unsupported-scope"}});
      continue;
    }
    const std::string target = joinPath(folder, skillName);
    // Paths are compared as text, so two spellings of one directory stay separate groups.
    auto group = std::find_if(out.groups.begin(), out.groups.end(), [&](const TargetGroup& g) { return g.TargetDir == target; });
    if (group == out.groups.end()) {
      out.groups.push_back(TargetGroup{{}, skillName, target});
      // push_back may reallocate and invalidate iterators, so group is taken again from the end.
      group = out.groups.end() - 1;
    }
    group->HostIDs.push_back(host.ID);
  }
  std::stable_sort(out.groups.begin(), out.groups.end(),
                   [](const TargetGroup& a, const TargetGroup& b) { return a.TargetDir < b.TargetDir; });
  // Runs after the sort so that ids follow group order. With x and z in /b and y in /a, the groups
  // are /a and /b and hostIDs is y, x, z.
  for (const auto& g : out.groups) out.hostIDs.insert(out.hostIDs.end(), g.HostIDs.begin(), g.HostIDs.end());
  return out;
}

}  // namespace mivo
