// Mounting a module: group commands directly under the root, one per distinct group name.
#include "runtime/build_flat.h"

#include <algorithm>

#include "catalog/catalog_tree.h"
#include "runtime/build_cmd.h"
#include "runtime/build_completion.h"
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

// A group's operation commands, each built with its flags and catalog entry when the tree asks for
// it: a run that names its operation makes that one record and command.
class GroupOperations final : public cli::ChildSource {
 public:
  GroupOperations(std::shared_ptr<const OperationSource> specs, OperationRunHooks hooks, std::vector<size_t> operations,
                  bool anyAvailable)
      : specs_(std::move(specs)), hooks_(std::move(hooks)), operations_(std::move(operations)), anyAvailable_(anyAvailable) {}

  std::vector<std::string_view> names() const override {
    std::vector<std::string_view> names;
    for (size_t op : operations_) names.push_back(cli::commandName(specs_->head(op).Use));
    return names;
  }

  std::unique_ptr<cli::Command> make(std::string_view name) const override {
    for (size_t op : operations_) {
      if (cli::commandName(specs_->head(op).Use) != name) continue;
      std::shared_ptr<const CommandSpec> spec = specs_->spec(op);
      auto cmd = buildMountedCmd(*spec, hooks_, spec);
      // An entry that cannot be written leaves the command out of the tree's catalog.
      (void)catalog::AttachCatalogCommand(*cmd, specs_->service(), *spec);
      return cmd;
    }
    return nullptr;
  }

  bool anyAvailable() const override { return anyAvailable_; }

 private:
  std::shared_ptr<const OperationSource> specs_;
  OperationRunHooks hooks_;
  std::vector<size_t> operations_;
  bool anyAvailable_;
};

}  // namespace

Result<std::vector<std::unique_ptr<cli::Command>>> buildGroups(std::shared_ptr<const OperationSource> specs,
                                                               const OperationRunHooks& hooks) {
  std::vector<std::unique_ptr<cli::Command>> groups;
  std::vector<std::string_view> groupNames;  // exact group value of each entry of `groups`
  std::vector<bool> anyAvailable;            // whether an operation of the group shows in listings
  std::vector<std::vector<size_t>> operations;  // the operations of each group, in module order
  // One pass over the heads: every start makes the groups, so each head is read once.
  for (size_t op = 0; op < specs->size(); ++op) {
    const OperationHead head = specs->head(op);
    auto found = std::find(groupNames.begin(), groupNames.end(), head.Group);
    const size_t index = static_cast<size_t>(found - groupNames.begin());
    if (found == groupNames.end()) {
      groups.push_back(newGroupCommand(head.Group));
      groupNames.push_back(head.Group);
      anyAvailable.push_back(false);
      operations.emplace_back();
    }
    if (!head.Hidden && !head.Deprecated) anyAvailable[index] = true;
    operations[index].push_back(op);
  }
  for (size_t i = 0; i < groups.size(); ++i)
    groups[i]->setChildSource(std::make_shared<GroupOperations>(specs, hooks, std::move(operations[i]), anyAvailable[i]));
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
