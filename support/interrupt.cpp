/*
 * Notes the first SIGINT in one atomic flag and passes it on to an optional cancel flag.
 * waitForInput looks at the note between short polls, so a wait ends soon after the signal.
 * Installing clears an old note; removing puts back the previous action but leaves the note set.
 */
#include "support/interrupt.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fmt/format.h>

namespace ferno {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<std::atomic<bool>*> cancelTarget{nullptr};
struct sigaction previousAction {};
bool installed = false;

extern "C" void onInterrupt(int) {
  interrupted.store(true);
  if (std::atomic<bool>* flag = cancelTarget.load()) flag->store(true);
  std::signal(SIGINT, SIG_DFL);
}

// Short enough that an interrupt is answered well within a tenth of a second.
constexpr int kSliceMilliseconds = 50;

}  // namespace

void installInterruptHandler(std::atomic<bool>* cancelFlag) {
  interrupted.store(false);
  cancelTarget.store(cancelFlag);
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_flags = SA_RESTART;  // other reads and writes carry on; waits look for the note
  sigemptyset(&action.sa_mask);
  installed = ::sigaction(SIGINT, &action, &previousAction) == 0;
}

void removeInterruptHandler() {
  // previousAction is filled only by a successful install, hence the check.
  if (installed) ::sigaction(SIGINT, &previousAction, nullptr);
  installed = false;
  cancelTarget.store(nullptr);
}

bool interruptRequested() noexcept { return interrupted.load(); }

Status waitForInput(int fd) {
  for (;;) {
    if (interruptRequested()) return fail("interrupted");
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, kSliceMilliseconds);
    // A hang-up or error also counts as ready, and is left for the caller's read to find.
    if (ready > 0) return {};
    if (ready < 0 && errno != EINTR) return failf("wait for input: {}", std::strerror(errno));
  }
}

}  // namespace ferno
