#pragma once
// File system steps of the hosts file, with errors worded "<op> <path>: <reason>".
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "support/error.h"

namespace ferno::config {

// The whole file, or nullopt when it does not exist. Other failures are errors.
Result<std::optional<std::string>> readFileIfExists(const std::string& path);

// Creates `dir` and missing parents with `mode`; existing directories are left as they are.
Status makeDirs(const std::string& dir, mode_t mode);

// Replaces `path` with `data` through a temporary file (created with `mode`) in the same
// directory and a rename, so readers see the old or the new content, never a part. A symbolic
// link at `path` is kept and its target replaced.
Status replaceFileAtomically(const std::string& path, std::string_view data, mode_t mode);

}  // namespace ferno::config
