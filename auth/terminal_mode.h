#pragma once
// Terminal modes for hidden entry, on termios.
#include <optional>

#include <termios.h>

#include "support/error.h"
#include "support/terminal.h"

namespace ferno::auth {

// The terminal's mode at the time of the call; restore() (or the destructor) puts it back. While a
// changed mode is in force, SIGINT, SIGTERM and SIGHUP put it back too before they take effect.
class SavedTerminalMode {
 public:
  static Result<SavedTerminalMode> capture(int fd);
  SavedTerminalMode(SavedTerminalMode&& other) noexcept;
  SavedTerminalMode& operator=(SavedTerminalMode&&) = delete;
  ~SavedTerminalMode();

  // No echo, no line editing, no signal keys: every byte reaches the reader as typed.
  Status makeRaw();
  // No echo, line editing kept.
  Status disableEcho();
  // Puts the captured mode back; later calls (and the destructor) do nothing.
  Status restore();

 private:
  SavedTerminalMode(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
  Status apply(const termios& mode);

  int fd_ = -1;
  termios saved_{};
  bool pending_ = true;  // the saved mode still has to be put back
};

// "<what>: <strerror(errno)>".
Error errnoError(const char* what, int err);

}  // namespace ferno::auth
