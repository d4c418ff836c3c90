#pragma once
// The catalog's head: what `commands --json` writes before the entries, taken from the tree's root.
#include <string_view>

#include "catalog/catalog.h"
#include "cli/command.h"

namespace ferno::catalog {

// The catalog without its entries: schema version, program (name, version, the root's capabilities)
// and output formats. An empty `name` means the root's name line.
Catalog catalogHead(const cli::Command& root, std::string_view name, std::string_view version);

}  // namespace ferno::catalog
