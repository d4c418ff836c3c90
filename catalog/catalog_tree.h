#pragma once
// Catalog entries on the command tree: attaching an operation's entry, collecting the catalog by walking the tree, and looking one entry up by path or
// shortcut name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "cli/command.h"
#include "model/spec.h"
#include "support/error.h"

namespace ferno::catalog {

// Stores the spec's entry (with an empty path: the walk fills it in) as compact JSON under
// "ferno.catalog.command", replacing any earlier one. Fails only for an example body shape that is
// not valid JSON.
Status AttachCatalogCommand(cli::Command& cmd, std::string_view service, const model::CommandSpec& spec);
// The catalog without its entries: schema version, program (name, version, capabilities of the root
// and the extra ones) and output formats. An empty `name` means the root's name line.
Catalog catalogHead(const cli::Command& root, std::string_view name, std::string_view version,
                    const std::vector<std::string>& extraCapabilities);

// The entries of the tree under `root`, sorted by path; hidden entries only when asked for. An
// empty `name` means the root's name line.
Catalog BuildCatalog(const cli::Command& root, std::string_view name, std::string_view version, bool includeHidden,
                     const std::vector<std::string>& extraCapabilities);

// Appends the entries of `cmd` and its descendants (children in name order).
void walkCatalog(const cli::Command& cmd, const std::vector<std::string>& parentPath, bool includeHidden,
                 std::vector<CatalogCommand>& entries);

// The command's entry with `path` as its path; nullopt without a readable annotation.
std::optional<CatalogCommand> catalogCommandFromAnnotation(const cli::Command& cmd, const std::vector<std::string>& path);

// The entry the words name (command names or aliases from the root down) or, for a single word,
// the first entry in catalog order with a shortcut of that name; nullopt when none.
std::optional<CatalogCommand> FindCatalogCommand(const cli::Command& root, const std::vector<std::string>& words,
                                                 std::string_view name, std::string_view version, bool includeHidden,
                                                 const std::vector<std::string>& extraCapabilities);

// The first child, in name order, named or aliased `word` (exact); nullptr when none.
const cli::Command* findChildCommand(const cli::Command& cmd, std::string_view word);

std::optional<CatalogCommand> findCatalogShortcut(const cli::Command& root, const std::vector<std::string>& words,
                                                  std::string_view name, std::string_view version,
                                                  bool includeHidden, const std::vector<std::string>& extraCapabilities);

}  // namespace ferno::catalog
