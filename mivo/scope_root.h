#pragma once
// The folder every target of a scope must lie in: the home folder for user scope, the working folder
// for project scope.
#include <string>
#include <string_view>

#include "mivo/problem.h"
#include "support/error.h"

namespace mivo {

// `home` and `cwd` as given to the installer (empty: the platform's, as `defaults` takes them); the
// result has its links resolved, as far as it exists.
// User scope needs an absolute home folder: without one the targets would land below the working
// folder, so an unset, empty or relative HOME is an error naming it.
ferno::Result<std::string> scopeRoot(const Scope& scope, const std::string& home, const std::string& cwd);

// Where `target` really lies: its parent folders resolved through every link that exists (what does
// not exist yet is kept as written); its own last element stays as it is, since a link there is
// replaced, never written through. Relative paths are taken from the working folder.
ferno::Result<std::string> resolveParents(const std::string& target);

// Whether the resolved `path` lies strictly below the resolved `root` ("/" holds every other path).
bool liesBelow(const std::string& path, const std::string& root);

}  // namespace mivo
