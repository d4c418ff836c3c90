/*
 * Keeps each command's catalog entry as compact JSON in an annotation on the command, and builds
 * or searches the catalog by decoding those annotations while walking the command tree. Entries
 * must be attached before the tree is walked, since a command without an annotation adds none. An
 * entry's path comes from the command's place in the tree, not from the stored text. A look-up
 * goes straight down the tree and builds the whole catalog only when it has to try shortcuts.
 */
#include <algorithm>

#include "catalog/catalog_command.h"
#include "catalog/catalog_json_read.h"
#include "catalog/catalog_json_write.h"
#include "catalog/capabilities.h"
#include "catalog/catalog_tree.h"
#include "output/formatter.h"

namespace ferno::catalog {

// A failed conversion returns before the annotation is set, so the command is left as it was.
Status AttachCatalogCommand(cli::Command& cmd, std::string_view service, const model::CommandSpec& spec) {
  auto text = compactCatalogCommand(catalogCommand(service, {}, spec));
  if (!text) return fail(text.error());
  cmd.setAnnotation(std::string(kCommandAnnotation), std::move(*text));
  return {};
}

std::optional<CatalogCommand> catalogCommandFromAnnotation(const cli::Command& cmd, const std::vector<std::string>& path) {
  const auto& annotations = cmd.annotations();
  auto it = annotations.find(std::string(kCommandAnnotation));
  // A missing annotation and an empty one both mean that the command has no entry; text that does
  // not decode ends in nullopt as well.
  if (it == annotations.end() || it->second.empty()) return std::nullopt;
  auto entry = decodeCatalogCommand(it->second);
  if (entry) entry->Path = path;
  return entry;
}

void walkCatalog(const cli::Command& cmd, const std::vector<std::string>& parentPath, bool includeHidden,
                 std::vector<CatalogCommand>& entries) {
  std::vector<std::string> path = parentPath;
  // The root has no parent and adds no word, so "list" under "item" under the root gets the path
  // {"item", "list"}.
  if (cmd.parent()) path.push_back(cmd.name());
  if (auto entry = catalogCommandFromAnnotation(cmd, path); entry && (includeHidden || !entry->Hidden))
    entries.push_back(std::move(*entry));
  // Whether an entry is listed depends on its own hidden field, not on the command's mark.
  for (const cli::Command* child : cmd.commands()) walkCatalog(*child, path, includeHidden, entries);
}

// Leaves Commands empty; BuildCatalog fills it. An empty name falls back to the root's use text.
Catalog catalogHead(const cli::Command& root, std::string_view name, std::string_view version,
                    const std::vector<std::string>& extraCapabilities) {
  Catalog catalog;
  catalog.CLI.Name = name.empty() ? root.use() : std::string(name);
  catalog.CLI.Version = version;
  // Works on a copy, as the caller's list is const; the root's own capabilities are added after
  // the extra ones.
  std::vector<std::string> capabilities = extraCapabilities;
  for (std::string& capability : Capabilities(root)) capabilities.push_back(std::move(capability));
  catalog.CLI.Capabilities = normalizeCapabilities(capabilities);
  catalog.Output.DefaultFormat = "table";
  catalog.Output.Formats = output::FormatterNames();
  return catalog;
}

Catalog BuildCatalog(const cli::Command& root, std::string_view name, std::string_view version, bool includeHidden,
                     const std::vector<std::string>& extraCapabilities) {
  Catalog catalog = catalogHead(root, name, version, extraCapabilities);
  walkCatalog(root, {}, includeHidden, catalog.Commands);
  // The walk gives entries in the tree's child order, so they are sorted by path here. Entries
  // with equal paths keep their walk order.
  std::stable_sort(catalog.Commands.begin(), catalog.Commands.end(),
                   [](const CatalogCommand& a, const CatalogCommand& b) { return pathLess(a.Path, b.Path); });
  return catalog;
}

const cli::Command* findChildCommand(const cli::Command& cmd, std::string_view word) {
  for (const cli::Command* child : cmd.commands())
    if (child->isNamed(word)) return child;
  return nullptr;
}

// The catalog already leaves out hidden entries that were not asked for, so they need no check
// here. When several entries share a shortcut, the first in path order wins; it can be moved out
// because the catalog is local.
std::optional<CatalogCommand> findCatalogShortcut(const cli::Command& root, const std::vector<std::string>& words,
                                                  std::string_view name, std::string_view version,
                                                  bool includeHidden, const std::vector<std::string>& extraCapabilities) {
  if (words.size() != 1) return std::nullopt;
  Catalog catalog = BuildCatalog(root, name, version, includeHidden, extraCapabilities);
  for (CatalogCommand& entry : catalog.Commands)
    for (const CommandShortcut& shortcut : entry.Shortcuts)
      if (shortcut.Use == words.front()) return std::move(entry);
  return std::nullopt;
}

std::optional<CatalogCommand> FindCatalogCommand(const cli::Command& root, const std::vector<std::string>& words,
                                                 std::string_view name, std::string_view version, bool includeHidden,
                                                 const std::vector<std::string>& extraCapabilities) {
  const cli::Command* cmd = &root;
  std::vector<std::string> path;
  for (const std::string& word : words) {
    cmd = findChildCommand(*cmd, word);
    if (!cmd) break;
    // Collects the command's own name and not the typed word, so the path equals the one
    // walkCatalog would build. With no words the loop is skipped and the root itself is looked up.
    path.push_back(cmd->name());
  }
  // A command without an entry, or with a hidden one that was not asked for, does not end the
  // look-up; a single word may still match a shortcut.
  if (cmd) {
    auto entry = catalogCommandFromAnnotation(*cmd, path);
    if (entry && (includeHidden || !entry->Hidden)) return entry;
  }
  return findCatalogShortcut(root, words, name, version, includeHidden, extraCapabilities);
}

}  // namespace ferno::catalog
