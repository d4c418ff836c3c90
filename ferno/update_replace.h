#pragma once
// Swapping a new executable in place of the running one.
#include <string>

#include "support/error.h"

namespace ferno {

// Replaces the running executable with the payload: a temporary file beside it with its permission
// bits, then one rename. Nothing changes when a step fails.
Status replaceExecutable(const std::string& payloadPath);
// The same for the executable at `target` (symbolic links resolved).
Status replaceExecutableAt(const std::string& target, const std::string& payloadPath);

}  // namespace ferno
