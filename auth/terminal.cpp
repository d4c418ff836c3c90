#include "auth/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace ferno::auth {

Error errnoError(const char* what, int err) { return Error(fmt::format("{}: {}", what, std::strerror(err))); }

Result<SavedTerminalMode> SavedTerminalMode::capture(int fd) {
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) return fail(errnoError("get terminal mode", errno));
  return SavedTerminalMode(fd, mode);
}

// The source gives up its duty, or its destructor would put the mode back while the new object is
// still in use.
SavedTerminalMode::SavedTerminalMode(SavedTerminalMode&& other) noexcept
    : fd_(other.fd_), saved_(other.saved_), pending_(other.pending_) {
  other.pending_ = false;
}

SavedTerminalMode::~SavedTerminalMode() { (void)restore(); }

Status SavedTerminalMode::apply(const termios& mode) {
  for (;;) {
    if (::tcsetattr(fd_, TCSANOW, &mode) == 0) return {};
    if (errno != EINTR) return fail(errnoError("set terminal mode", errno));
  }
}

Status SavedTerminalMode::makeRaw() {
  termios raw = saved_;
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return apply(raw);
}

Status SavedTerminalMode::disableEcho() {
  termios quiet = saved_;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ECHONL;
  return apply(quiet);
}

Status SavedTerminalMode::restore() {
  if (!pending_) return {};
  pending_ = false;
  return apply(saved_);
}

}  // namespace ferno::auth
