// Placeholder until shortcut commands land (no spec of this build declares one). Delete with its
// block in build_pending.h when the shortcuts are defined; rootCommandNames may move with them.
#include "runtime/build_pending.h"

#include "support/quote.h"

namespace ferno::runtime {

std::vector<std::string> rootCommandNames(const cli::Command& root,
                                          std::span<const std::unique_ptr<cli::Command>> groups) {
  std::vector<std::string> names;
  auto add = [&](const cli::Command& cmd) {
    names.push_back(cmd.name());
    names.insert(names.end(), cmd.aliases().begin(), cmd.aliases().end());
  };
  for (const cli::Command* child : root.commands()) add(*child);
  for (const auto& group : groups) add(*group);
  return names;
}

Status ValidateShortcuts(std::span<const CommandSpec> specs, const std::vector<std::string>&) {
  for (const CommandSpec& spec : specs)
    if (!spec.Shortcuts.empty())
      return failf("shortcut {} of command {} is not supported by this build", quote(spec.Shortcuts.front().Use),
                   quote(spec.Use));
  return {};
}

Status mountShortcuts(cli::Command&, std::span<const CommandSpec>) { return {}; }

}  // namespace ferno::runtime
