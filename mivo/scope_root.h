#pragma once
// The folder every target of a scope must lie in: the home folder for user scope, the working folder
// for project scope.
#include <string>

#include "mivo/problem.h"
#include "support/error.h"

namespace mivo {

// `home` and `cwd` as given to the installer (empty: the platform's, as `defaults` takes them).
// User scope needs an absolute home folder: without one the targets would land below the working
// folder, so an unset, empty or relative HOME is an error naming it.
ferno::Result<std::string> scopeRoot(const Scope& scope, const std::string& home, const std::string& cwd);

}  // namespace mivo
