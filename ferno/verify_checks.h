#pragma once
// The single checks of `__ferno verify`, and what they share.
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_tables.h"
#include "cli/command.h"
#include "config/manifest.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno {

Status verifyRootHelp(cli::Command* root, std::string_view name);
Status verifyCommandsSchema(cli::Command& root, const catalog::Catalog& catalog);
// The entry as `commands show` finds it in `tables`, and the command of its path in the tree under
// `root` offering the flags the entry promises.
Status verifyCatalogEntry(cli::Command& root, const catalog::CatalogTables& tables,
                          const catalog::CatalogCommand& entry);
// `auth status` of a tree made by NewApp over a copy of `f` whose hosts store is an empty folder.
Status verifyAuthStatusUnauthenticated(const runtime::Factory& f);
Status verifySkillInstall(cli::Command& root, const config::Manifest& manifest);
Status verifyWorkflowContract(const catalog::Catalog& catalog);

// Walks down from the root by exact command names (aliases do not count), making the children it
// needs; nullptr when a name is not found.
cli::Command* findCommand(cli::Command& root, const std::vector<std::string>& names);

// The folder name the skill gets when installed: lower case letters and digits, runs of blanks,
// "-", "." and "_" as one "-", no "-" at either end; "cli" when nothing is left.
std::string skillName(std::string_view cliName);

}  // namespace ferno
