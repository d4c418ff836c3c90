#pragma once
// Scopes and problem entries: the installer reports user-level problems (unknown hosts, unsupported
// scopes, bad flags) as entries with a reason code instead of errors, and the caller decides.
#include <map>
#include <string>
#include <vector>

namespace mivo {

// "user" (the user's own skill folders) or "project" (inside the working directory). Every function
// that takes a scope treats exactly "user" as user scope and anything else as project scope.
using Scope = std::string;

inline constexpr const char* kScopeUser = "user";
inline constexpr const char* kScopeProject = "project";

// One problem: key (agent, flag, hostId, reason, scope, skillName, value) to text; `reason` is
// always present.
using Problem = std::map<std::string, std::string>;
using Problems = std::vector<Problem>;

// The entry's value for `key`; "" when it has none.
inline std::string problemValue(const Problem& p, const std::string& key) {
  auto found = p.find(key);
  return found == p.end() ? std::string() : found->second;
}

}  // namespace mivo
