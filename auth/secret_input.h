#pragma once
// Reading answers and secrets for the auth commands: one line at a time from the command's input,
// hidden entry on a terminal, or the whole input for --with-token.
#include <cstddef>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "support/error.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace ferno::auth {

// Where answers are read from and where prompts go. `terminalFd` is the terminal behind `in`, or -1
// when `in` is not a terminal (a pipe, a file, a string stream in tests).
struct PromptIO {
  InStream& in;
  OutStream& prompts;
  int terminalFd = -1;
};

// The command's input and error streams; the input counts as a terminal only when it is the
// process's standard input and that is a terminal.
PromptIO promptIO(const cli::Command& cmd);

// The longest answer line (a hostname, a user name, a token pasted into a pipe): far above any real
// one, and small enough that endless input without a line feed ends quickly.
inline constexpr std::size_t kMaxAnswerLineBytes = std::size_t{1} << 20;

// Reads up to and including the next line feed and returns it (callers trim). At the end of input
// it returns what was read, possibly nothing, without error. Reads byte by byte, so bytes after the
// line feed stay in the stream for the next prompt. A line longer than kMaxAnswerLineBytes fails;
// an interrupt ends it with "interrupted".
Result<std::string> readLine(InStream& in);

// Hidden entry on the terminal at `fd`: raw mode, one byte at a time, nothing
// echoed. Ctrl-C and Ctrl-D fail with "interrupted"; backspace and delete drop the last byte; Enter
// ends the entry. The terminal's previous mode is restored on every way out.
Result<std::string> readPasswordRobust(int fd);

// The token: all of the input trimmed when `fromStdin` (at most kMaxInputFileBytes); else a hidden entry after the prompt
// "? Paste your authentication token: " on a terminal; else one line, trimmed.
Result<std::string> readToken(const PromptIO& io, bool fromStdin);

// As readToken with the prompt "? Paste your <label>: ".
Result<std::string> readSecret(const PromptIO& io, std::string_view label, bool fromStdin);

}  // namespace ferno::auth
