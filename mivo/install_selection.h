#pragma once
// Which scope and which hosts an install serves: from the flags, detection, a current agent named
// by the embedding program, or prompts.
#include <string>
#include <vector>

#include "mivo/problem.h"
#include "support/error.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace mivo {

struct InstallSelection {
  std::string Action{};  // "install", "select-agents" or "error"
  std::vector<std::string> HostIDs{};
  std::vector<std::string> Candidates{};
  std::vector<std::string> Detected{};
  bool Confirm = false;
  mivo::Problems Problems{};
};

// The scope settled, or (scope empty) a selection with Action "error" saying why it could not be.
struct ScopeResolution {
  Scope scope{};
  InstallSelection selection{};
};

// The flag's scope when given or when no prompt is wanted; else the default with `yes`; else the
// scope prompt when interactive; else the problem "scope-selection-required".
ferno::Result<ScopeResolution> resolveWorkflowScope(ferno::InStream& in, ferno::OutStream& out, const Scope& scope,
                                                    bool scopeSet, bool promptScope, const Scope& defaultScope,
                                                    bool yes, bool interactive);

ferno::Result<InstallSelection> ResolveInstallSelection(const std::string& home, const std::string& cwd,
                                                        const std::string& hostsFile, const Scope& scope,
                                                        const std::string& mode, const std::vector<std::string>& ids,
                                                        bool yes, bool interactive, const std::string& currentAgent);

}  // namespace mivo
