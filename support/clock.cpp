/*
 * Implements the clock interface with the standard library: steady time for now(), system time for
 * unixSeconds().
 */
#include "support/clock.h"

#include <thread>

namespace ferno {
namespace {

class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  std::int64_t unixSeconds() const override {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  void sleep(std::chrono::nanoseconds d) const override { std::this_thread::sleep_for(d); }
};

}  // namespace

const std::shared_ptr<const Clock>& Clock::system() {
  // Created on the first call; initialization of a local static is thread-safe, so concurrent
  // first callers share one instance.
  static const std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace ferno
