#pragma once
// Reading whole files that come from outside the program, with an upper bound on their size, so a
// huge file or an endless device such as /dev/zero ends in an error instead of exhausting memory.
#include <cstddef>
#include <optional>
#include <string>

#include "support/error.h"

namespace ferno {

// The whole file at `path` when it holds at most `maxBytes` bytes. Errors read "open <path>:
// <reason>", "read <path>: <reason>" or "read <path>: file is larger than <limit>".
Result<std::string> readFileLimited(const std::string& path, std::size_t maxBytes);

// As readFileLimited, but a file that does not exist gives nullopt instead of an error.
Result<std::optional<std::string>> readFileIfExists(const std::string& path, std::size_t maxBytes);

}  // namespace ferno
