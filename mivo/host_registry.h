#pragma once
// The registry of coding-agent hosts: where each keeps skills per scope, which path betrays that it
// is installed, and what it is called. The compiled-in registry is a JSON document parsed at use.
#include <string>
#include <utility>
#include <vector>

#include "mivo/problem.h"
#include "support/error.h"

namespace mivo {

// One registry entry. Paths beginning with "~/" are relative to the home directory, every other
// path to the working directory.
struct Host {
  std::string ID{};
  std::string DisplayName{};
  std::vector<std::string> Aliases{};
  std::vector<std::string> ProjectSkillsDir{};
  std::vector<std::string> UserSkillsDir{};  // empty for a project-only host
  std::vector<std::string> Detect{};         // only the first marker is used
  std::string Status{};                      // carried data: "verified", "documented" or "community"
  std::vector<std::string> Notes{};
};

// The hosts of the registry file at `path`, or of the compiled-in document when `path` is empty.
// Fails with the reading or parsing error; ids are not checked.
ferno::Result<std::vector<Host>> LoadHostSpec(const std::string& path);

// The hosts of a registry document; ids are not checked.
ferno::Result<std::vector<Host>> parseHostSpec(std::string_view text);

// The compiled-in registry document.
std::string_view compiledHostSpec();

// Hosts named by `ids` for the selector `mode`: "*" gives the whole registry, "" or "auto" nothing;
// otherwise each id or alias (exact) gives its host once, in first-mention order, and a name that
// matches nothing gives the problem {agent, reason "unknown-host"}.
std::pair<std::vector<Host>, Problems> ResolveHosts(const std::string& mode, const std::vector<std::string>& ids,
                                                    const std::vector<Host>& registry);

// Hosts whose first detect marker exists (the shared markers ~/.agents, ~/.agents/skills and
// ~/.config/agents are never used), in registry order, or for a non-empty scope ordered by their
// canonical scope folder and then id.
ferno::Result<std::vector<Host>> DetectHosts(const std::string& home, const std::string& cwd,
                                             const std::string& hostsFile, const Scope& scope);

// The folder a registry path stands for: "~/x" under home, anything else (even "/x" or "~") under cwd.
std::string expandHostPath(const std::string& path, const std::string& home, const std::string& cwd);

// Home and working directory to use: the arguments when non-empty, else $HOME and the process's
// working directory ("" when unavailable).
std::pair<std::string, std::string> defaults(const std::string& home, const std::string& cwd);

// The expansion of the host's first folder for the scope, or "" when it has none.
std::string canonicalScopePath(const Scope& scope, const std::string& home, const std::string& cwd, const Host& host);

// The first of the host's folders for the scope that exists, else the first one, else "".
std::string chooseScopePath(const Scope& scope, const std::string& home, const std::string& cwd, const Host& host);

}  // namespace mivo
