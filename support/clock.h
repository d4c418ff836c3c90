#pragma once
// The time source of a command: monotonic time for deadlines, waits and elapsed times, wall time
// for expiry stamps kept in files, and sleeping. The command's context carries one (support/
// context.h); tests hand in a fake through the context, so nothing replaces time process-wide.
#include <chrono>
#include <cstdint>
#include <memory>

namespace ferno {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  // Monotonic time.
  virtual TimePoint now() const = 0;
  // Whole seconds since 1970-01-01 UTC.
  virtual std::int64_t unixSeconds() const = 0;
  // Blocks the calling thread for `d` (a fake only moves its time on).
  virtual void sleep(std::chrono::nanoseconds d) const = 0;

  // The real clocks of the system; shared, never null.
  static const std::shared_ptr<const Clock>& system();
};

}  // namespace ferno
