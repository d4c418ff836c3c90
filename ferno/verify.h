#pragma once
// `__ferno verify`: the program's self-check of its agent-facing contract (root help, catalog,
// `commands show` for every entry, `auth status` in an empty configuration, the skill install,
// workflow entries), written as a JSON report.
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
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

}  // namespace ferno
