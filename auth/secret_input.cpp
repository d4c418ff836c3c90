#include "auth/secret_input.h"

#include <unistd.h>
#include <cerrno>
#include <optional>

#include "auth/terminal_mode.h"
#include "runtime/body_builder.h"
#include "support/file_read.h"
#include "support/in_stream.h"
#include "support/interrupt.h"
#include "support/out_stream.h"
#include "support/text.h"

namespace ferno::auth {
namespace {

constexpr std::string_view kStandardInput = "standard input";
// In raw mode these keys arrive as plain bytes instead of being acted on by the terminal, so the
// read loop has to recognise them. Terminals differ in which of the two erase codes Backspace
// sends.
constexpr unsigned char kCtrlC = 3;
constexpr unsigned char kCtrlD = 4;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kDelete = 127;

enum class ReadByte { Byte, End, Failed };

// One byte from the descriptor, waiting for it so that an interrupt (Ctrl-C from outside the
// terminal) ends the entry; an interrupted read is repeated.
ReadByte readByte(int fd, unsigned char& byte, std::optional<Error>& failure) {
  for (;;) {
    if (auto ready = waitForInput(fd); !ready) {
      failure = ready.error();
      return ReadByte::Failed;
    }
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return ReadByte::Byte;
    if (n == 0) return ReadByte::End;
    // Goes back to waitForInput rather than straight to read, so a pending interrupt can end the
    // entry.
    if (errno == EINTR) continue;
    failure = errnoError("read", errno);
    return ReadByte::Failed;
  }
}

// Where raw mode cannot be had: the line as typed with echo switched off.
Result<std::string> readPasswordWithoutEcho(int fd) {
  auto saved = SavedTerminalMode::capture(fd);
  if (!saved) return fail(saved.error());
  VORN_TRY(saved->disableEcho());
  std::string collected;
  std::optional<Error> failure;
  unsigned char byte = 0;
  for (;;) {
    const ReadByte got = readByte(fd, byte, failure);
    // End of input and a failed read also leave the loop; a failure is reported after the terminal
    // is restored.
    if (got != ReadByte::Byte || byte == '\n') break;
    collected.push_back(static_cast<char>(byte));
  }
  // Must come before the returns below, or a failed read would leave the user's terminal without
  // echo.
  const auto restored = saved->restore();
  if (failure) return fail(*failure);
  if (!restored) return fail(restored.error());
  return std::string(trimSpace(collected));
}

Result<std::string> readHidden(const PromptIO& io, bool fromStdin, std::string_view prompt) {
  if (fromStdin) {
    auto all = readStreamLimited(io.in, kStandardInput, runtime::kMaxInputFileBytes);
    if (!all) return fail(all.error());
    // Trimming drops the final newline that piped input usually carries; line breaks inside the
    // text stay.
    return std::string(trimSpace(*all));
  }
  if (io.terminalFd >= 0) {
    io.prompts << prompt << ferno::flush;
    auto secret = readPasswordRobust(io.terminalFd);
    // The user's Enter was not echoed, so the line is ended here, whether or not the read
    // succeeded.
    io.prompts << '\n' << ferno::flush;
    return secret;
  }
  // Input that is no terminal gives up one line per question, so a script can supply a username
  // and then a password.
  auto line = readLine(io.in);
  if (!line) return fail(line.error());
  return std::string(trimSpace(*line));
}

}  // namespace

PromptIO promptIO(const cli::Command& cmd) {
  InStream& in = cmd.in();
  // The descriptor is kept just for a terminal; -1 sends readHidden to plain line reading.
  const int fd = (in.descriptor() >= 0 && isTerminal(in.descriptor())) ? in.descriptor() : -1;
  return PromptIO{in, cmd.err(), fd};
}

Result<std::string> readLine(InStream& in) {
  return readLineLimited(in, kStandardInput, kMaxAnswerLineBytes);
}

Result<std::string> readPasswordRobust(int fd) {
  auto saved = SavedTerminalMode::capture(fd);
  if (!saved) return readPasswordWithoutEcho(fd);
  if (auto raw = saved->makeRaw(); !raw) {
    (void)saved->restore();
    return readPasswordWithoutEcho(fd);
  }

  std::string collected;
  std::optional<Error> failure;
  unsigned char byte = 0;
  for (bool done = false; !done;) {
    switch (readByte(fd, byte, failure)) {
      // End of input accepts what was typed so far, unlike a failure or Ctrl-C, which discard it.
      case ReadByte::End:
        done = true;
        break;
      case ReadByte::Failed:
        collected.clear();
        done = true;
        break;
      case ReadByte::Byte:
        if (byte == kCtrlC || byte == kCtrlD) {
          failure = Error("interrupted");
          collected.clear();
          done = true;
        } else if (byte == kBackspace || byte == kDelete) {
          // Erasing with nothing typed is ignored.
          if (!collected.empty()) collected.pop_back();
        } else if (byte == '\n' || byte == '\r') {
          done = true;
        } else {
          collected.push_back(static_cast<char>(byte));
        }
        break;
    }
  }
  const auto restored = saved->restore();
  // A read failure or interruption takes precedence over a failed restore.
  if (failure) return fail(*failure);
  if (!restored) return fail(restored.error());
  return std::string(trimSpace(collected));
}

Result<std::string> readToken(const PromptIO& io, bool fromStdin) {
  return readHidden(io, fromStdin, "? Paste your authentication token: ");
}

Result<std::string> readSecret(const PromptIO& io, std::string_view label, bool fromStdin) {
  return readHidden(io, fromStdin, "? Paste your " + std::string(label) + ": ");
}

}  // namespace ferno::auth
