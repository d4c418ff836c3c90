// Mounting a module: group commands directly under the root, one per distinct group name.
#include "runtime/build_flat.h"

#include <algorithm>

#include "runtime/build_cmd.h"
#include "runtime/build_completion.h"
#include "runtime/id_completion.h"
#include "runtime/shortcuts.h"
#include "support/quote.h"
#include "support/ascii.h"

namespace ferno::runtime {

namespace {

std::string groupShortHelp(std::string_view group) {
  std::string shortHelp(group);
  return shortHelp += " operations";
}

std::unique_ptr<cli::Command> newGroupCommand(std::string_view group) {
  // The name line is the lower-cased group name, so the command's name is its first word.
  auto cmd = cli::newCommand(asciiLower(group), groupShortHelp(group));
  cmd->setGroupId(std::string(kModulesGroupID));
  return cmd;
}

// A group's operation commands, each built with its flags when the tree asks for
// it: a run that names its operation makes that one record and command.
class GroupOperations final : public cli::ChildSource {
 public:
  GroupOperations(std::shared_ptr<const OperationSource> specs, std::shared_ptr<const OperationRunHooks> hooks,
                  std::vector<size_t> operations, bool anyAvailable)
      : specs_(std::move(specs)), hooks_(std::move(hooks)), operations_(std::move(operations)), anyAvailable_(anyAvailable) {}

  std::vector<std::string_view> names() const override {
    std::vector<std::string_view> names;
    names.reserve(operations_.size());
    for (size_t op : operations_) names.push_back(cli::commandName(specs_->head(op).Use));
    return names;
  }

  std::unique_ptr<cli::Command> make(std::string_view name) const override {
    for (size_t op : operations_) {
      if (cli::commandName(specs_->head(op).Use) != name) continue;
      std::shared_ptr<const CommandSpec> spec = specs_->spec(op);
      return buildMountedCmd(*spec, *hooks_, spec);
    }
    return nullptr;
  }

  bool anyAvailable() const override { return anyAvailable_; }

  std::vector<cli::ChildSummary> summaries() const override {
    std::vector<cli::ChildSummary> out;
    out.reserve(operations_.size());
    for (size_t op : operations_) {
      const OperationHead head = specs_->head(op);
      out.push_back({std::string(cli::commandName(head.Use)), std::string(head.Short), {}, !head.Hidden && !head.Deprecated});
    }
    return out;
  }

  // Asked only while the shell completes: the ids of a list operation, for a flag that names them.
  std::optional<std::vector<std::string>> completeFlag(std::size_t index, cli::Command& child,
                                                      cli::Flag& flag) const override {
    if (index >= operations_.size()) return std::nullopt;
    const auto hint = specs_->idCompletion(operations_[index], flag.name());
    if (!hint) return std::nullopt;
    const std::shared_ptr<const CommandSpec> list = specs_->spec(hint->List);
    return completeIds(child, *hooks_, *list, *hint);
  }

 private:
  std::shared_ptr<const OperationSource> specs_;
  std::shared_ptr<const OperationRunHooks> hooks_;  // one copy for every group of the module
  std::vector<size_t> operations_;
  bool anyAvailable_;
};

// A module's group commands, one per distinct group value in order of first appearance, each made
// when the tree asks for it: a run that names no group (the version, the catalog, a search, a
// built-in) makes none, and one that names a group makes that one.
class ModuleGroups final : public cli::ChildSource {
 public:
  ModuleGroups(std::shared_ptr<const OperationSource> specs, std::shared_ptr<const OperationRunHooks> hooks)
      : specs_(std::move(specs)), hooks_(std::move(hooks)) {
    // One pass over the heads, which every start makes. A module lists a group's operations
    // together, so the group of the previous head is tried first.
    groupOf_.reserve(specs_->size());
    size_t last = 0;
    for (size_t op = 0; op < specs_->size(); ++op) {
      const OperationHead head = specs_->head(op);
      if (last == groups_.size() || groups_[last].group != head.Group) {
        last = static_cast<size_t>(
            std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.group == head.Group; }) -
            groups_.begin());
        if (last == groups_.size()) groups_.push_back(Group{asciiLower(head.Group), head.Group, false});
      }
      if (!head.Hidden && !head.Deprecated) groups_[last].anyAvailable = true;
      groupOf_.push_back(last);
    }
  }

  std::vector<std::string_view> names() const override {
    std::vector<std::string_view> names;
    names.reserve(groups_.size());
    for (const Group& g : groups_) names.push_back(cli::commandName(g.use));
    return names;
  }

  std::unique_ptr<cli::Command> make(std::string_view name) const override {
    for (const Group& g : groups_) {
      if (cli::commandName(g.use) != name) continue;
      const size_t index = static_cast<size_t>(&g - groups_.data());
      std::vector<size_t> operations;  // in module order
      for (size_t op = 0; op < groupOf_.size(); ++op)
        if (groupOf_[op] == index) operations.push_back(op);
      auto cmd = newGroupCommand(g.group);
      cmd->setChildSource(std::make_shared<GroupOperations>(specs_, hooks_, std::move(operations), g.anyAvailable));
      return cmd;
    }
    return nullptr;
  }

  bool anyAvailable() const override {
    return std::any_of(groups_.begin(), groups_.end(), [](const Group& g) { return g.anyAvailable; });
  }

  std::vector<cli::ChildSummary> summaries() const override {
    std::vector<cli::ChildSummary> out;
    out.reserve(groups_.size());
    for (const Group& g : groups_)
      out.push_back({std::string(cli::commandName(g.use)), groupShortHelp(g.group), std::string(kModulesGroupID), g.anyAvailable});
    return out;
  }

 private:
  struct Group {
    std::string use;         // the group command's name line
    std::string_view group;  // the exact group value
    bool anyAvailable;       // whether an operation of the group shows in listings
  };
  std::shared_ptr<const OperationSource> specs_;
  std::shared_ptr<const OperationRunHooks> hooks_;
  std::vector<Group> groups_;
  std::vector<size_t> groupOf_;  // each operation's index in groups_
};

// Every group command of the source, in its order.
std::vector<std::unique_ptr<cli::Command>> makeAll(const cli::ChildSource& source) {
  std::vector<std::unique_ptr<cli::Command>> made;
  for (std::string_view name : source.names()) made.push_back(source.make(name));
  return made;
}

}  // namespace

Status BuildFlat(cli::Command& root, std::shared_ptr<const OperationSource> specs, OperationRunHooks runHooks) {
  // One copy for every group of the module, moved from the caller's.
  auto hooks = std::make_shared<const OperationRunHooks>(std::move(runHooks));
  auto groups = std::make_shared<const ModuleGroups>(specs, hooks);
  const std::vector<std::string_view> names = groups->names();
  // A module mounted before may still have groups to make; made, they are found among the children.
  root.makeChildren();
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = 0; j < i; ++j)
      if (names[j] == names[i])
        return failf("flat mount command {} conflicts with another generated command", quote(names[i]));
    if (root.findChild(names[i]) != nullptr)
      return failf("flat mount command {} conflicts with existing root command", quote(names[i]));
  }

  // Shortcuts are rare: without any, no record needs making and no name list building.
  bool anyShortcuts = false;
  for (size_t op = 0; op < specs->size() && !anyShortcuts; ++op) anyShortcuts = specs->head(op).HasShortcuts;
  // The shortcut commands keep the records they are made from.
  auto records = std::make_shared<std::vector<std::shared_ptr<const CommandSpec>>>();
  std::vector<CommandSpec> all;
  if (anyShortcuts) {
    for (size_t op = 0; op < specs->size(); ++op) all.push_back(*records->emplace_back(specs->spec(op)));
    if (auto ok = ValidateShortcuts(all, rootCommandNames(root, makeAll(*groups))); !ok) return ok;
  }

  root.setChildSource(std::move(groups));
  addHostnameCompletion(root, hooks->loadHosts);
  return anyShortcuts ? mountShortcuts(root, all, *hooks, records) : Status{};
}

}  // namespace ferno::runtime
