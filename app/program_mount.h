#pragma once
// What the program mounts on its root (the generated modules), and the agent catalog made for that
// tree when the program was built.
#include <memory>

#include "catalog/prebuilt_catalog.h"
#include "cli/command.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno::app {

Status MountProgram(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f);

// The program's carried catalog, opened at the first call (most runs never ask); for
// Factory::Catalog.
const catalog::PrebuiltCatalog* programCatalog();

}  // namespace ferno::app
