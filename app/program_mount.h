#pragma once
// What the program mounts on its root: the generated modules, and the agent catalog made for that
// tree when the program was built.
#include <string_view>

#include "cli/command.h"
#include "support/error.h"

namespace ferno::app {

Status MountProgram(cli::Command& root);

// The prebuilt catalog's bytes (catalog/prebuilt_catalog.h), written at build time by
// vorn-catalog-data.
std::string_view prebuiltCatalogData();

}  // namespace ferno::app
