#include "auth/terminal_mode.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

namespace ferno::auth {
namespace {

// While a changed mode is in force, the mode to put back if a signal ends the process; the handlers
// read only these.
int guardedFd = -1;
termios guardedMode{};
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousActions[std::size(kEndingSignals)] {};

extern "C" void restoreTerminalOnSignal(int signal) {
  if (guardedFd >= 0) ::tcsetattr(guardedFd, TCSANOW, &guardedMode);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] != signal) continue;
    const struct sigaction& previous = previousActions[i];
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
      // The program's own handler (an interrupt cancels the command); it stays in charge.
      previous.sa_handler(signal);
      return;
    }
    if (previous.sa_handler == SIG_IGN) return;
  }
  // The signal's usual end, now that the terminal is as it was.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void guardMode(int fd, const termios& saved) {
  const bool alreadyGuarded = guardedFd >= 0;
  guardedMode = saved;
  guardedFd = fd;
  if (alreadyGuarded) return;
  struct sigaction action {};
  action.sa_handler = restoreTerminalOnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &action, &previousActions[i]);
}

void unguardMode() {
  if (guardedFd < 0) return;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &previousActions[i], nullptr);
  guardedFd = -1;
}

}  // namespace

Error errnoError(const char* what, int err) { return Error(fmt::format("{}: {}", what, std::strerror(err))); }

Result<SavedTerminalMode> SavedTerminalMode::capture(int fd) {
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) return fail(errnoError("get terminal mode", errno));
  return SavedTerminalMode(fd, mode);
}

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
  guardMode(fd_, saved_);
  termios raw = saved_;
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return apply(raw);
}

Status SavedTerminalMode::disableEcho() {
  guardMode(fd_, saved_);
  termios quiet = saved_;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ECHONL;
  return apply(quiet);
}

Status SavedTerminalMode::restore() {
  if (!pending_) return {};
  pending_ = false;
  Status restored = apply(saved_);
  unguardMode();
  return restored;
}

}  // namespace ferno::auth
