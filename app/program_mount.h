#pragma once
// What the program mounts on its root (the generated modules), and the agent catalog made for that
// tree when the program was built.
#include <memory>

#include "catalog/catalog_tables.h"
#include "cli/command.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno::app {

Status MountProgram(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f);

// The program's carried catalog tables; for Factory::Catalog.
const catalog::CatalogTables* programCatalog();

}  // namespace ferno::app
