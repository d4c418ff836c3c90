#pragma once
// The agent-facing catalog commands: `commands` (with `show` and `schema`) and `search`. Each run
// step reads the catalog the factory carries, named after the manifest's CLI and carrying the
// program's version.
#include <memory>

#include "catalog/catalog_tables.h"
#include "cli/command.h"
#include "runtime/factory.h"

namespace ferno {

std::unique_ptr<cli::Command> newCommandsCommand(std::shared_ptr<const runtime::Factory> f);
std::unique_ptr<cli::Command> newSearchCommand(std::shared_ptr<const runtime::Factory> f);

// The tables the factory carries; without them, tables without entries.
const catalog::CatalogTables& catalogTables(const runtime::Factory& f);

}  // namespace ferno
