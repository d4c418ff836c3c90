/*
 * Turns raw flag values into an InstallFlags record without failing: bad input is noted in
 * Problems and a usable value is filled in. Agent values pass through splitFlagValues and
 * AgentSelectorFromFlags before they reach the record. A caller has to look at Problems before
 * acting on the other fields.
 */
#include "mivo/install_flags.h"

#include <algorithm>

#include "support/text.h"

namespace mivo {

std::vector<std::string> splitFlagValues(const std::vector<std::string>& values) {
  std::vector<std::string> pieces;
  for (const auto& value : values) {
    std::string piece;
    for (char c : value) {
      if (c == ',' || c == ' ' || c == '\t' || c == '\n') {
        if (!piece.empty()) pieces.push_back(std::move(piece));
        // A moved-from string has an unspecified value, so it is cleared before reuse. For "a, b"
        // the comma stores a, the blank finds nothing to store, and b is stored after the loop.
        piece.clear();
      } else {
        piece += c;
      }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::tuple<std::string, std::vector<std::string>, Problems> AgentSelectorFromFlags(
    const std::vector<std::string>& values) {
  std::vector<std::string> pieces = splitFlagValues(values);
  if (pieces.empty()) return {"auto", {}, {}};
  if (std::find(pieces.begin(), pieces.end(), "*") != pieces.end()) {
    if (pieces.size() == 1) return {"*", {}, {}};
    // "*,a" keeps the mode "*" but reports the value "*,a". "*,*" is two pieces, so it is reported
    // as well.
    return {"*", {}, {{{"flag", "agent"}, {"reason", "agent-star-must-be-alone"}, {"value", ferno::joinStrings(pieces, ",")}}}};
  }
  std::vector<std::string> ids;
  // First mention decides the order: b, a, b gives b, a.
  for (auto& piece : pieces)
    if (std::find(ids.begin(), ids.end(), piece) == ids.end()) ids.push_back(std::move(piece));
  return {"explicit", std::move(ids), {}};
}

InstallFlags ParseInstallFlags(const std::string& scope, bool scopeMarkedSet, const std::vector<std::string>& agents,
                               bool yes, bool dryRun, bool force) {
  InstallFlags flags;
  if (scope.empty() || scope == kScopeUser) {
    flags.Scope = kScopeUser;
  } else if (scope == kScopeProject) {
    flags.Scope = kScopeProject;
  } else {
    flags.Scope = kScopeUser;
    flags.Problems.push_back({{"flag", "scope"}, {"reason", "invalid-scope"}, {"value", scope}});
  }
  // An invalid scope still counts as set: "team" gives Scope "user", ScopeSet true and a problem.
  flags.ScopeSet = !scope.empty() || scopeMarkedSet;
  auto [mode, ids, problems] = AgentSelectorFromFlags(agents);
  flags.Selector = std::move(mode);
  flags.Agents = std::move(ids);
  flags.Problems.insert(flags.Problems.end(), problems.begin(), problems.end());
  flags.Yes = yes;
  flags.DryRun = dryRun;
  flags.Force = force;
  return flags;
}

}  // namespace mivo
