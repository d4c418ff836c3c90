/*
 * Decides the scope and the hosts of an install before anything is written. Choices that cannot be
 * made come back as a selection with Action "error" and its Problems, while registry and prompt
 * failures come back as a failed Result. The scope is settled first because detection orders hosts
 * by it. An explicit selector outranks a current agent, which in turn outranks detection;
 * "select-agents" leaves the final choice to the caller.
 */
#include "mivo/install_selection.h"

#include "mivo/host_registry.h"
#include "mivo/prompts.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace mivo {
namespace {

std::vector<std::string> idsOf(const std::vector<Host>& hosts) {
  std::vector<std::string> ids;
  for (const auto& h : hosts) ids.push_back(h.ID);
  return ids;
}

}  // namespace

ferno::Result<ScopeResolution> resolveWorkflowScope(ferno::InStream& in, ferno::OutStream& out, const Scope& scope,
                                                    bool scopeSet, bool promptScope, const Scope& defaultScope,
                                                    bool yes, bool interactive) {
  const Scope fallback = defaultScope.empty() ? Scope(kScopeUser) : defaultScope;
  // value honours a scope that was passed in, while fallback ignores it. The branches below for
  // yes and for the prompt use fallback, so a scope passed without scopeSet counts only when
  // promptScope is false.
  const Scope value = scope.empty() ? fallback : scope;
  if (scopeSet || !promptScope) return ScopeResolution{value, {}};
  if (yes) return ScopeResolution{fallback, {}};
  if (interactive) {
    auto chosen = promptScopeSelection(in, out, fallback);
    if (!chosen) return ferno::fail(chosen.error());
    return ScopeResolution{*chosen, {}};
  }
  // The empty scope goes with the error, so a caller must check the selection's Problems before
  // using it.
  return ScopeResolution{"", InstallSelection{.Action = "error", .Problems = {{{"reason", "scope-selection-required"}}}}};
}

ferno::Result<InstallSelection> ResolveInstallSelection(const std::string& home, const std::string& cwd,
                                                        const std::string& hostsFile, const Scope& scope,
                                                        const std::string& mode, const std::vector<std::string>& ids,
                                                        bool yes, bool interactive, const std::string& currentAgent) {
  auto registry = LoadHostSpec(hostsFile);
  if (!registry) return ferno::fail(registry.error());
  const bool explicitMode = !mode.empty() && mode != "auto";
  // Confirmation needs somebody to answer, so it is off without an interactive input and off with
  // yes.
  const bool confirm = interactive && !yes;
  InstallSelection sel;

  if (!currentAgent.empty() && !explicitMode) {
    auto [hosts, problems] = ResolveHosts("explicit", {currentAgent}, *registry);
    // The host with id "universal" is added beside the current agent when the registry has it, and
    // is not added twice when the current agent already resolves to it.
    bool hasUniversal = false;
    for (const auto& h : hosts) hasUniversal = hasUniversal || h.ID == "universal";
    if (!hasUniversal) {
      for (const auto& h : *registry) {
        if (h.ID == "universal") {
          hosts.push_back(h);
          break;
        }
      }
    }
    // HostIDs is filled before the problem check, so an unknown current agent can give an "error"
    // selection that still lists "universal". Action decides whether the ids may be used.
    sel.HostIDs = idsOf(hosts);
    if (!problems.empty()) {
      sel.Action = "error";
      sel.Problems = std::move(problems);
    } else {
      sel.Action = "install";
      sel.Confirm = confirm;
    }
    return sel;
  }

  if (!explicitMode) {
    auto detected = DetectHosts(home, cwd, hostsFile, scope);
    if (!detected) return ferno::fail(detected.error());
    std::vector<std::string> d = idsOf(*detected);
    if (!interactive && !yes) {
      sel.Action = "error";
      sel.Detected = d;
      sel.Problems = {{{"reason", "agent-selection-required"}}};
    } else if (yes) {
      if (d.empty()) {
        sel.Action = "error";
        sel.Problems = {{{"reason", "no-detected-hosts"}}};
      } else {
        // Confirm keeps its default of false here, since yes already answers the question.
        sel.Action = "install";
        sel.HostIDs = d;
        sel.Detected = d;
      }
    } else if (d.size() == 1) {
      // A single detected host needs no choice, just a confirmation.
      sel.Action = "install";
      sel.HostIDs = d;
      sel.Detected = d;
      sel.Confirm = true;
    } else {
      sel.Action = "select-agents";
      // With nothing detected the whole registry is offered; with two or more detected hosts just
      // those are. Detected keeps the real finding, so the two cases can be told apart.
      sel.Candidates = d.empty() ? idsOf(*registry) : d;
      sel.Detected = d;
      sel.Confirm = true;
    }
    return sel;
  }

  if (mode == "*") {
    sel.Action = "install";
    sel.HostIDs = idsOf(*registry);
    sel.Confirm = confirm;
    return sel;
  }

  auto [hosts, problems] = ResolveHosts(mode, ids, *registry);
  // One unknown name rejects the whole request: for a valid x and an unknown y, HostIDs stays
  // empty and x is not installed either.
  if (!problems.empty()) {
    sel.Action = "error";
    sel.Problems = std::move(problems);
    return sel;
  }
  sel.Action = "install";
  sel.HostIDs = idsOf(hosts);
  sel.Confirm = confirm;
  return sel;
}

}  // namespace mivo
