// Running the built vorn with one of its output streams on a pseudo-terminal, as a person's shell
// gives it, and the other on a pipe, as a script sees it.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace ferno::e2e {

// Which stream of vorn is the terminal.
enum class TerminalSide { Stdout, Stderr };

// vorn with `side` on a pseudo-terminal and the other output stream on a pipe, standard input from
// /dev/null. The terminal passes bytes as written (its own translation of line feeds is off).
// Returns the exit code (-1 when it did not exit); fills what each side received.
int runWithTerminal(const std::vector<std::string>& args, const RunOptions& options, TerminalSide side,
                    std::string& piped, std::string& terminal);

}  // namespace ferno::e2e
