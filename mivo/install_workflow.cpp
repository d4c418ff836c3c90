/*
 * Runs one install in two passes over installOrPlan: the first sorts the target folders into
 * lists, the second does the same sorting again and writes. In between come the early ends:
 * nothing to do, a dry run, conflicts or problems, a declined prompt. Scope is settled before
 * hosts, since the host selection takes it as input. What the user can put right travels inside
 * the results, while failed steps come back as errors. InstallWorkflowError then reads the
 * finished result and picks one message or none.
 */
#include "mivo/install_workflow.h"

#include <fmt/format.h>
#include <unistd.h>

#include "mivo/host_registry.h"
#include "mivo/install_targets.h"
#include "mivo/metadata.h"
#include "mivo/problem_hints.h"
#include "mivo/prompts.h"
#include "mivo/scope_root.h"
#include "mivo/skill_validation.h"
#include "support/quote.h"
#include "support/standard_streams.h"

namespace mivo {
namespace {

// Each problem's line, and after it what is at fault and the flag that resolves it.
void writeProblemLines(ferno::OutStream& out, const Problems& problems, const std::vector<Host>& registry,
                       const Scope& defaultScope) {
  for (const auto& p : problems) {
    out << fmt::format("{} {}\n", "mivo:", problemValue(p, "reason"));
    for (const auto& line : problemHints(p, registry, defaultScope)) out << line << '\n';
  }
  out.flush();
}

// The target lists stay empty, so the workflow stops after planning and InstallWorkflowError
// answers "Installation failed."
InstallResult problemResult(const std::string& reason) {
  InstallResult r;
  r.Problems.push_back(ReportError{.Reason = reason});
  return r;
}

// "Installation has conflicts." and, on the lines after it, each refused folder and why, and the
// flag that replaces those it can.
ferno::Error conflictError(const std::vector<TargetStatus>& conflicts, const Scope& scope) {
  std::string text = "Installation has conflicts.";
  // Becomes true with the first conflict that --force settles. When every refused folder is
  // outside the scope, the closing hint is left out, since installOrPlan tests the scope before it
  // looks at Force.
  bool forceable = false;
  for (const auto& c : conflicts) {
    std::string why;
    if (c.Reason == "outside-scope") {
      why = fmt::format("lies at {}, outside the {} folder; --force never replaces it", ferno::terminalSafe(c.RealPath),
                        scope == kScopeUser ? "home" : "project");
    } else {
      forceable = true;
      why = c.Reason == "owner-mismatch" ? "managed by another program"
                                         : "not managed by this installer (no readable .mivo.json)";
    }
    text += fmt::format("\n  {}: {}", ferno::terminalSafe(c.TargetDir), why);
  }
  if (forceable) text += "\nRerun with --force to replace them.";
  return ferno::Error(std::move(text));
}

// Unchanged targets don't count: a plan holding only those ends the run without a summary or a
// question.
bool hasWork(const InstallResult& r) {
  return !r.Install.empty() || !r.Update.empty() || !r.Conflicts.empty() || !r.Problems.empty();
}

// A terminal on the process's standard input. Other character devices (such as /dev/null) are not
// somebody who can answer a prompt.
bool interactiveInput(const ferno::InStream& in) { return in.descriptor() >= 0 && ::isatty(in.descriptor()) == 1; }

}  // namespace

std::vector<ReportError> reportErrors(const Problems& problems) {
  std::vector<ReportError> out;
  for (const auto& p : problems) {
    out.push_back(ReportError{.Agent = problemValue(p, "agent"),
                              .Flag = problemValue(p, "flag"),
                              .HostID = problemValue(p, "hostId"),
                              .Reason = problemValue(p, "reason"),
                              .Scope = problemValue(p, "scope"),
                              .SkillName = problemValue(p, "skillName"),
                              .Value = problemValue(p, "value")});
  }
  return out;
}

void renderInstallSummary(ferno::OutStream& out, const InstallResult& result) {
  // Folders and host ids come from the registry, which may be a file the user named.
  auto line = [&](const TargetResult& t, const std::string& id) {
    out << fmt::format("  - {} -> {} ({})\n", ferno::terminalSafe(t.SkillName), ferno::terminalSafe(t.TargetDir),
                       ferno::terminalSafe(id));
  };
  auto render = [&](const std::vector<TargetResult>& targets) {
    for (const auto& t : targets) {
      // installOrPlan fills HostID for a lone host and HostIDs for a shared folder, so one of
      // these two prints nothing. Two hosts on one folder give two lines with the same path.
      if (!t.HostID.empty()) line(t, t.HostID);
      for (const auto& id : t.HostIDs) line(t, id);
    }
  };
  render(result.Install);
  render(result.Update);
  out.flush();
}

// Both passes make every check; `apply` decides only whether the skill is copied or replaced. A
// failure inside the loop returns at once: folders written before it stay written, and the lists
// gathered so far are lost to the caller.
ferno::Result<InstallResult> installOrPlan(bool apply, const SkillInstallOptions& options) {
  auto bundle = resolveSkillBundle(options.Bundle);
  if (!bundle)
    return problemResult(options.Bundle.kind() == "github" ? "bundle-resolve-failed" : "invalid-skill-bundle");
  // The skill's name comes from its own files and becomes part of each target path, so it is
  // validated before the targets are resolved.
  SkillValidation skill = validateNormalizedSkill(bundle->files);
  if (!skill.valid) return problemResult(skill.reason);
  // Compared below with the hash recorded in a target's metadata, not with the files lying there.
  auto hashed = contentHash(bundle->files);
  if (!hashed) return ferno::fail(hashed.error());
  const std::string hash = *hashed;
  auto root = scopeRoot(options.Scope, options.Home, options.CWD);
  if (!root) return ferno::fail(root.error());

  auto targets = ResolveInstallTargets(options.Home, options.CWD, options.HostsFile, options.Selector, options.Agents,
                                       options.Scope, skill.name);
  if (!targets) return ferno::fail(targets.error());

  InstallResult result;
  result.Problems = reportErrors(targets->problems);
  const ManagedContent content{.appID = options.AppID,
                               .skillName = skill.name,
                               .hash = hash,
                               .source = bundle->source,
                               .sourceID = bundle->sourceID,
                               .version = bundle->version,
                               .provenance = bundle->provenance};
  for (const auto& group : targets->groups) {
    TargetResult target{.SkillName = group.SkillName, .TargetDir = group.TargetDir};
    if (group.HostIDs.size() == 1) {
      target.HostID = group.HostIDs.front();
    } else {
      target.HostIDs = group.HostIDs;
    }
    // Judged where it really lies: a link among its parents may lead out of the scope's folder.
    auto real = resolveParents(group.TargetDir);
    if (!real) return ferno::fail(real.error());
    if (!liesBelow(*real, *root)) {
      result.Conflicts.push_back(TargetStatus{target, "outside-scope", *real});
      continue;
    }
    // Comes after the scope test, so nothing is restored or removed for a folder outside the
    // scope, and before readMetadata, because it may put a backup back at a missing target, which
    // would otherwise count as a fresh install. The planning pass does this too; only a dry run
    // skips it.
    if (!options.DryRun)
      if (auto ok = recoverInterrupted(group.TargetDir); !ok) return ferno::fail(ok.error());
    MetadataRead meta = readMetadata(group.TargetDir);
    if (!meta.present) {
      result.Install.push_back(target);
      if (apply)
        if (auto ok = copyManagedSkill(bundle->files, group.TargetDir, content); !ok) return ferno::fail(ok.error());
      continue;
    }
    // Force is not asked here: the same owner with the same hash is left as it is even with
    // --force.
    if (meta.valid && meta.value.appId == options.AppID && meta.value.hash == hash) {
      result.Unchanged.push_back(TargetStatus{target, "unchanged"});
      continue;
    }
    // An older copy of the same program is updated without Force. With AppID "a", a folder
    // recorded for "b" gives "owner-mismatch", and one without readable metadata, or a symbolic
    // link, gives "unmanaged"; Force turns both into updates.
    const bool sameOwner = meta.valid && meta.value.appId == options.AppID;
    if (!sameOwner && !options.Force) {
      result.Conflicts.push_back(TargetStatus{target, meta.valid ? "owner-mismatch" : "unmanaged"});
      continue;
    }
    result.Update.push_back(target);
    if (apply)
      if (auto ok = replaceManagedSkill(bundle->files, group.TargetDir, content); !ok) return ferno::fail(ok.error());
  }
  return result;
}

ferno::Result<InstallWorkflowResult> RunBundledSkillInstall(const SkillInstallOptions& options) {
  ferno::InStream& in = options.In ? *options.In : ferno::standardInput();
  ferno::OutStream& out = options.Out ? *options.Out : ferno::standardOutput();
  // StdinTTY can only switch prompting on; when false, the descriptor decides.
  const bool interactive = options.StdinTTY || interactiveInput(in);

  InstallWorkflowResult result;
  result.DryRun = options.DryRun;

  auto scope = resolveWorkflowScope(in, out, options.Scope, options.ScopeSet, options.PromptScope,
                                    options.DefaultScope, options.Yes, interactive);
  if (!scope) return ferno::fail(scope.error());
  if (!scope->selection.Problems.empty()) {
    // An empty registry is enough, since only the "unknown-host" hint reads it.
    writeProblemLines(out, scope->selection.Problems, {}, options.DefaultScope);
    result.Selection = scope->selection;
    return result;
  }
  result.Scope = scope->scope;
  // A scope without a usable root ends the run before anybody is asked for agents. The value is
  // dropped here, as installOrPlan derives it again.
  if (auto root = scopeRoot(result.Scope, options.Home, options.CWD); !root) return ferno::fail(root.error());

  auto selection = ResolveInstallSelection(options.Home, options.CWD, options.HostsFile, result.Scope,
                                           options.Selector, options.Agents, options.Yes, interactive,
                                           options.CurrentAgent);
  if (!selection) return ferno::fail(selection.error());
  result.Selection = *selection;
  if (selection->Action == "error") {
    // The registry was read a moment ago; should it fail now, the names are just not listed.
    auto registry = LoadHostSpec(options.HostsFile);
    writeProblemLines(out, selection->Problems, registry ? *registry : std::vector<Host>{}, options.DefaultScope);
    return result;
  }
  if (selection->Action == "select-agents") {
    auto registry = LoadHostSpec(options.HostsFile);
    if (!registry) return ferno::fail(registry.error());
    auto chosen = promptAgentSelection(in, out, *registry, *selection);
    if (!chosen) return ferno::fail(chosen.error());
    result.Selection.Action = "install";
    result.Selection.HostIDs = *chosen;
    result.Selection.Candidates.clear();
    result.Selection.Confirm = interactive && !options.Yes;
    // Choosing no agent counts as cancelling, which InstallWorkflowError does not treat as an
    // error.
    if (chosen->empty()) {
      result.Canceled = true;
      return result;
    }
  }

  // Pins the settled scope and hosts, so both passes resolve the same explicit ids whatever
  // selector the caller gave.
  SkillInstallOptions planned = options;
  planned.Selector = "explicit";
  planned.Agents = result.Selection.HostIDs;
  planned.Scope = result.Scope;
  auto plan = installOrPlan(false, planned);
  if (!plan) return ferno::fail(plan.error());
  result.Plan = *plan;

  if (!hasWork(*plan)) {
    result.Applied = *plan;
    return result;
  }
  // Tested before the conflicts, so a dry run shows the summary even when some folders are
  // refused. Applied then lists the planned work although nothing was written, and its conflicts
  // still lead to an error.
  if (options.DryRun) {
    renderInstallSummary(out, *plan);
    result.Applied = *plan;
    return result;
  }
  // One refusal stops the whole run: with two folders to install and one conflict, nothing is
  // written. Applied then keeps the conflict but no installs, while Plan still shows all three.
  if (!plan->Conflicts.empty() || !plan->Problems.empty()) {
    result.Applied = *plan;
    result.Applied.Install.clear();
    result.Applied.Update.clear();
    return result;
  }
  renderInstallSummary(out, *plan);
  if (result.Selection.Confirm) {
    auto yes = promptConfirmation(in, out);
    if (!yes) return ferno::fail(yes.error());
    if (!*yes) {
      result.Canceled = true;
      return result;
    }
  }
  // Folders are judged anew, since they may have changed while the prompt waited. A conflict can
  // therefore first appear here, after other folders were already written.
  auto applied = installOrPlan(true, planned);
  if (!applied) return ferno::fail(applied.error());
  result.Applied = *applied;
  return result;
}

// Cancelling is tested first and hides everything else. Conflicts go before problems, so when both
// are present the message names the refused folders.
std::optional<ferno::Error> InstallWorkflowError(const InstallWorkflowResult& result) {
  if (result.Canceled) return std::nullopt;
  if (!result.Selection.Problems.empty()) return ferno::Error("Agent selection failed.");
  if (!result.Applied.Conflicts.empty()) return conflictError(result.Applied.Conflicts, result.Scope);
  if (!result.Applied.Problems.empty()) return ferno::Error("Installation failed.");
  return std::nullopt;
}

}  // namespace mivo
