#pragma once
// `__ferno verify`: the program's self-check of its agent-facing contract (root help, catalog,
// `commands show` for every entry, `auth status` in an empty configuration, the skill install,
// workflow entries), written as a JSON report.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "cli/command.h"
#include "config/manifest.h"
#include "runtime/factory.h"
#include "support/error.h"

namespace ferno {

struct verifyCheck {
  std::string Name;
  bool OK = true;
  std::string Error;  // the failing check's error text; left out of the JSON when empty
};

struct verifyReport {
  int Version = 1;
  bool OK = true;
  std::vector<verifyCheck> Checks;
};

// The command under `__ferno`: writes the report and ends with a silent status 1 when a check failed.
std::unique_ptr<cli::Command> verifyCmd(std::shared_ptr<const runtime::Factory> f);

// Runs every check against the tree of `root`, in order; a failing check never stops the others.
// Environment variables, the active manifest and the root's streams are changed while checks run
// and restored afterwards.
verifyReport verifyGenerated(cli::Command& root, const runtime::Factory& f);

// The report as indented JSON with a final line break.
std::string verifyReportJSON(const verifyReport& report);

Status verifyRootHelp(cli::Command* root, std::string_view name);
Status verifyCommandsSchema(cli::Command& root, const catalog::Catalog& catalog);
Status verifyCatalogEntry(cli::Command& root, const config::Manifest& manifest, const std::string& version,
                          const catalog::CatalogCommand& entry);
// `auth status` of a tree made by NewApp over a copy of `f` whose hosts store is an empty folder.
Status verifyAuthStatusUnauthenticated(const runtime::Factory& f);
Status verifySkillInstall(cli::Command& root, const config::Manifest& manifest);
Status verifyWorkflowContract(const catalog::Catalog& catalog);

// Walks down from the root by exact command names (aliases do not count); nullptr when a name is
// not found.
cli::Command* findCommand(cli::Command& root, const std::vector<std::string>& names);

// The folder name the skill gets when installed: lower case letters and digits, runs of blanks,
// "-", "." and "_" as one "-", no "-" at either end; "cli" when nothing is left.
std::string skillName(std::string_view cliName);

// Whether a body of this media type is JSON (empty, application/json or +json).
bool isJSONBody(std::string_view mediaType);

}  // namespace ferno
