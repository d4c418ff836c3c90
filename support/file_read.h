#pragma once
// Reading whole files that come from outside the program, with an upper bound on their size, so a
// huge file or an endless device such as /dev/zero ends in an error instead of exhausting memory.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/error.h"
#include "support/in_stream.h"

namespace ferno {

// The whole file at `path` when it holds at most `maxBytes` bytes. Errors read "open <path>:
// <reason>", "read <path>: <reason>" or "read <path>: file is larger than <limit>".
Result<std::string> readFileLimited(const std::string& path, std::size_t maxBytes);

// As readFileLimited, for a file that may also be a pipe or a device (a secret handed over as
// `--token-file <(pass show x)`): a pipe or FIFO is opened without waiting for a writer and read as
// its writer sends, and every wait for more ends with "interrupted" at the first Ctrl-C.
Result<std::string> readFileOrPipeLimited(const std::string& path, std::size_t maxBytes);

// As readFileLimited, but a file that does not exist gives nullopt instead of an error.
Result<std::optional<std::string>> readFileIfExists(const std::string& path, std::size_t maxBytes);

// As readFileLimited, for a file that must be a regular one: anything else at `path` (a symbolic
// link, a folder, a pipe, a socket, a device) fails with "read <path>: not a regular file" without
// being opened or waited on, so a pipe with no writer cannot hold the reader.
Result<std::string> readRegularFileLimited(const std::string& path, std::size_t maxBytes);

// The rest of `in` (standard input, a pipe) when it holds at most `maxBytes` bytes, so an endless
// stream such as `< /dev/zero` ends in an error too. `name` serves the errors: "read <name>: input
// is larger than <limit>" or "read <name>: input/output error".
Result<std::string> readStreamLimited(InStream& in, std::string_view name, std::size_t maxBytes);

// Reads `in` up to and including the next line feed, and returns that (possibly nothing at the end
// of input, which is not an error and leaves the stream readable for a later prompt). Reads byte by
// byte, so what follows the line feed stays in the stream. Fails with "read <name>: line is larger
// than <limit>" once more than `maxBytes` arrive without a line feed.
Result<std::string> readLineLimited(InStream& in, std::string_view name, std::size_t maxBytes);

}  // namespace ferno
