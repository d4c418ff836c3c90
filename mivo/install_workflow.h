#pragma once
// The install workflow: settle scope and hosts, plan what each target folder needs, show the plan,
// confirm, and write the skill with its metadata; then classify the outcome.
#include <optional>
#include <string>
#include <vector>

#include "mivo/install_files.h"
#include "mivo/install_selection.h"
#include "mivo/problem.h"
#include "mivo/skill_bundle.h"
#include "support/error.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace mivo {

struct SkillInstallOptions {
  std::string Home{};
  std::string CWD{};
  std::string HostsFile{};
  std::string AppID{};
  SkillBundle Bundle{};
  mivo::Scope Scope{};
  std::string Selector{};
  std::vector<std::string> Agents{};
  bool Force = false;
  bool Yes = false;
  bool DryRun = false;
  bool StdinTTY = false;
  std::string CurrentAgent{};
  mivo::Scope DefaultScope{};
  bool ScopeSet = false;
  bool PromptScope = false;
  ferno::InStream* In = nullptr;   // none: standard input
  ferno::OutStream* Out = nullptr;  // none: standard output
  ferno::OutStream* Err = nullptr;  // carried for callers; the workflow writes nothing to it
};

// One target: HostID for a single host, HostIDs when several share the folder.
struct TargetResult {
  std::string HostID{};
  std::vector<std::string> HostIDs{};
  std::string SkillName{};
  std::string TargetDir{};
};

struct TargetStatus : TargetResult {
  std::string Reason{};    // "unchanged", "owner-mismatch", "unmanaged" or "outside-scope"
  std::string RealPath{};  // outside-scope: where the target really lies (key realPath, left out when empty)
};

struct ReportError {
  std::string Agent{};
  std::string Flag{};
  std::string HostID{};
  std::string Reason{};
  mivo::Scope Scope{};
  std::string SkillName{};
  std::string Value{};
};

struct InstallResult {
  std::vector<TargetResult> Install{};
  std::vector<TargetResult> Update{};
  std::vector<TargetStatus> Unchanged{};
  std::vector<TargetStatus> Conflicts{};
  std::vector<ReportError> Problems{};
};

struct InstallWorkflowResult {
  InstallSelection Selection{};
  mivo::Scope Scope{};
  InstallResult Plan{};
  InstallResult Applied{};
  bool Canceled = false;
  bool DryRun = false;
};

ferno::Result<InstallWorkflowResult> RunBundledSkillInstall(const SkillInstallOptions& options);

// No error for a cancelled or successful run; otherwise "Agent selection failed.", "Installation has
// conflicts." (followed by a line per refused folder and the flag that replaces them) or
// "Installation failed.".
std::optional<ferno::Error> InstallWorkflowError(const InstallWorkflowResult& result);

// Plans (apply false) or writes (apply true) the skill for the options' hosts and scope.
ferno::Result<InstallResult> installOrPlan(bool apply, const SkillInstallOptions& options);

std::vector<ReportError> reportErrors(const Problems& problems);

// "  - <skill> -> <folder> (<host>)" per host of every Install and then Update target.
void renderInstallSummary(ferno::OutStream& out, const InstallResult& result);

}  // namespace mivo
