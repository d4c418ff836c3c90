#pragma once
// The install command's flags as the installer reads them: scope, selector mode and agent names.
#include <string>
#include <tuple>
#include <vector>

#include "mivo/problem.h"

namespace mivo {

struct InstallFlags {
  mivo::Scope Scope{};          // "user" when the flag was empty or invalid
  bool ScopeSet = false;
  std::string Selector{};  // "auto", "*" or "explicit"
  std::vector<std::string> Agents{};
  bool Yes = false;
  bool DryRun = false;
  bool Force = false;
  mivo::Problems Problems{};  // the scope problem first, then agent problems
};

InstallFlags ParseInstallFlags(const std::string& scope, bool scopeMarkedSet, const std::vector<std::string>& agents,
                               bool yes, bool dryRun, bool force);

// (mode, ids, problems) of the --agent values: no pieces "auto", a lone "*" "*", otherwise
// "explicit" with the pieces once each.
std::tuple<std::string, std::vector<std::string>, Problems> AgentSelectorFromFlags(
    const std::vector<std::string>& values);

// Every value split at commas, blanks, tabs and newlines, empty pieces dropped.
std::vector<std::string> splitFlagValues(const std::vector<std::string>& values);

}  // namespace mivo
