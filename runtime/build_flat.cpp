// Mounting a module: group commands directly under the root, one per distinct group name.
#include <algorithm>

#include "catalog/catalog_tree.h"
#include "runtime/builder.h"
#include "runtime/shortcuts.h"
#include "support/quote.h"
#include "support/ascii.h"

namespace ferno::runtime {

namespace {

std::unique_ptr<cli::Command> newGroupCommand(std::string_view group) {
  // The name line is the lower-cased group name, so the command's name is its first word.
  auto cmd = cli::newCommand(asciiLower(group), fmt::format("{} operations", group));
  cmd->setGroupId(std::string(kModulesGroupID));
  return cmd;
}

}  // namespace

Result<std::vector<std::unique_ptr<cli::Command>>> buildGroups(std::shared_ptr<const OperationSource> specs,
                                                               const OperationRunHooks& hooks) {
  std::vector<std::unique_ptr<cli::Command>> groups;
  std::vector<std::string_view> groupNames;  // exact group value of each entry of `groups`
  std::vector<bool> anyAvailable;            // whether an operation of the group shows in listings
  for (size_t op = 0; op < specs->size(); ++op) {
    const OperationHead head = specs->head(op);
    auto found = std::find(groupNames.begin(), groupNames.end(), head.Group);
    const size_t index = static_cast<size_t>(found - groupNames.begin());
    if (found == groupNames.end()) {
      groups.push_back(newGroupCommand(head.Group));
      groupNames.push_back(head.Group);
      anyAvailable.push_back(false);
    }
    if (!head.Hidden && !head.Deprecated) anyAvailable[index] = true;
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    // A run that names its operation builds that one command (and makes that one record); the
    // others follow only when something needs them all.
    auto makeOperations = [specs, hooks, group = groupNames[i], made = std::vector<std::pair<size_t, cli::Command*>>()](
                              cli::Command& parent, std::string_view name) mutable {
      auto build = [&](size_t op) {
        std::shared_ptr<const CommandSpec> spec = specs->spec(op);
        auto cmd = buildDeferredCmd(*spec, hooks, spec);
        catalog::DeferCatalogCommand(*cmd, specs->service(), *spec);
        return cmd;
      };
      auto madeAlready = [&](size_t op) -> cli::Command* {
        for (const auto& [index, cmd] : made)
          if (index == op) return cmd;
        return nullptr;
      };
      if (!name.empty()) {
        for (size_t op = 0; op < specs->size(); ++op) {
          const OperationHead head = specs->head(op);
          if (head.Group != group || cli::commandName(head.Use) != name || madeAlready(op)) continue;
          made.emplace_back(op, &parent.addCommand(build(op)));
          return true;
        }
        return false;
      }
      // Every operation in the module's order; one made earlier moves to its place.
      for (size_t op = 0; op < specs->size(); ++op) {
        if (specs->head(op).Group != group) continue;
        if (cli::Command* cmd = madeAlready(op))
          parent.addCommand(parent.removeCommand(*cmd));
        else
          parent.addCommand(build(op));
      }
      return true;
    };
    groups[i]->setDeferredChildrenByName(std::move(makeOperations), anyAvailable[i]);
  }
  return groups;
}

Status BuildFlat(cli::Command& root, std::shared_ptr<const OperationSource> specs, const OperationRunHooks& hooks) {
  auto groups = buildGroups(specs, hooks);
  if (!groups) return fail(groups.error());

  for (size_t i = 0; i < groups->size(); ++i) {
    cli::Command& group = *(*groups)[i];
    group.setGroupId(std::string(kModulesGroupID));
    const std::string_view name = group.nameView();
    for (size_t j = 0; j < i; ++j)
      if ((*groups)[j]->nameView() == name)
        return failf("flat mount command {} conflicts with another generated command", quote(name));
    if (root.findChild(name) != nullptr)
      return failf("flat mount command {} conflicts with existing root command", quote(name));
  }

  // Shortcuts are rare: without any, no record needs making and no name list building.
  bool anyShortcuts = false;
  for (size_t op = 0; op < specs->size() && !anyShortcuts; ++op) anyShortcuts = specs->head(op).HasShortcuts;
  // The shortcut commands keep the records they are made from.
  auto records = std::make_shared<std::vector<std::shared_ptr<const CommandSpec>>>();
  std::vector<CommandSpec> all;
  if (anyShortcuts) {
    for (size_t op = 0; op < specs->size(); ++op) all.push_back(*records->emplace_back(specs->spec(op)));
    if (auto ok = ValidateShortcuts(all, rootCommandNames(root, *groups)); !ok) return ok;
  }

  for (auto& group : *groups) root.addCommand(std::move(group));
  addHostnameCompletion(root, hooks.loadHosts);
  return anyShortcuts ? mountShortcuts(root, all, hooks, records) : Status{};
}

}  // namespace ferno::runtime
