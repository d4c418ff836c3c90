/*
 * Builds the `skill` command with its `install` child and turns the parsed flags into one
 * installer run. NewInstallCommand binds the flags to fields of a shared InstallState. When the
 * command runs, runInstall has ParseInstallFlags interpret those raw values, joins them with the
 * embedding program's options and hands everything to RunBundledSkillInstall.
 */
#include "mivo/command/skill_command.h"

#include <string_view>
#include <vector>

#include "mivo/host_registry.h"
#include "mivo/install_flags.h"
#include "mivo/install_workflow.h"

namespace mivo::command {
namespace {

// The install command's own copy of the options and the variables its flags write.
struct InstallState {
  Options options;
  std::string scope;
  std::vector<std::string> agents;
  bool dryRun = false;
  bool yes = false;
  bool force = false;
};

ferno::Status runInstall(ferno::cli::Command& cmd, const InstallState& state) {
  // Whether the flag was given is asked separately, because the value alone cannot tell `--scope
  // ""` from no flag.
  const bool scopeMarked = cmd.flags().changed("scope");
  InstallFlags flags = ParseInstallFlags(state.scope, scopeMarked, state.agents, state.yes, state.dryRun, state.force);
  // Stops before the installer is called; the individual problems are not put into the message.
  if (!flags.Problems.empty()) return ferno::fail("Invalid install flags.");

  const Options& o = state.options;
  SkillInstallOptions install{
      .Home = o.Home,
      .CWD = o.CWD,
      .HostsFile = o.HostsFile,
      .AppID = o.AppID,
      .Bundle = o.Bundle,
      .Scope = flags.Scope,
      .Selector = flags.Selector,
      .Agents = flags.Agents,
      .Force = flags.Force,
      .Yes = flags.Yes,
      .DryRun = flags.DryRun,
      .StdinTTY = o.StdinTTY,
      .CurrentAgent = o.CurrentAgent,
      .DefaultScope = o.DefaultScope,
      .ScopeSet = flags.ScopeSet,
      .PromptScope = true,
      .In = o.In ? o.In : &cmd.in(),
      .Out = o.Out ? o.Out : &cmd.out(),
      .Err = o.Err ? o.Err : &cmd.err(),
  };
  auto outcome = RunBundledSkillInstall(install);
  if (!outcome) return ferno::fail(outcome.error());
  // A run can return an outcome and still have failed, so the outcome is checked as well as the
  // call.
  if (auto err = InstallWorkflowError(*outcome)) return ferno::fail(*err);
  return {};
}

// Every host id and alias of the compiled-in registry; the registry is read only while completing.
std::vector<std::string> agentCompletion(ferno::cli::Command&, const std::vector<std::string>&, std::string_view) {
  std::vector<std::string> names;
  // A registry that fails to load gives no suggestions instead of an error. Hosts from
  // Options::HostsFile are not offered.
  auto hosts = LoadHostSpec("");
  if (!hosts) return names;
  for (const Host& host : *hosts) {
    names.push_back(host.ID);
    names.insert(names.end(), host.Aliases.begin(), host.Aliases.end());
  }
  return names;
}

}  // namespace

std::unique_ptr<ferno::cli::Command> NewInstallCommand(const Options& options) {
  // The flags write into this state after the function has returned, so the run callback below
  // shares its ownership and keeps it alive.
  auto state = std::make_shared<InstallState>();
  // The options are copied, but the streams in them are plain pointers and must stay valid until
  // the command has run.
  state->options = options;
  auto cmd = ferno::cli::newCommand("install", "Install bundled Agent Skill");
  cmd->setSilenceUsage();
  auto& flags = cmd->flags();
  flags.bind<std::string>(state->scope, "scope", "", "Install scope: user or project").setCompletionValues({"user", "project"});
  flags.bind<ferno::cli::StringArray>(state->agents, "agent", {}, "Target agent id. Repeat for multiple agents. Use '*' for all.")
      .setCompletion(agentCompletion);
  flags.bind<bool>(state->dryRun, "dry-run", false, "Show install plan without writing");
  flags.bind<bool>(state->yes, {"yes", 'y'}, false, "Skip prompts and accept policy-selected targets");
  flags.bind<bool>(state->force, "force", false, "Overwrite unsafe target conflicts");
  cmd->setRun([state](ferno::cli::Command& self, const std::vector<std::string>&) { return runInstall(self, *state); });
  return cmd;
}

// The group gets no run callback here; the work is in its child.
std::unique_ptr<ferno::cli::Command> NewSkillCommand(const Options& options) {
  auto cmd = ferno::cli::newCommand("skill", "Manage bundled Agent Skill");
  cmd->setSilenceUsage();
  cmd->addCommand(NewInstallCommand(options));
  return cmd;
}

}  // namespace mivo::command
