#pragma once
// Fake time handed to the code under test through the command's context: sleeping only moves the
// clock, so waits, back-offs and expiry rules are tested without real time passing.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "support/clock.h"
#include "support/context.h"

namespace ferno::testkit {

class FakeClock final : public Clock {
 public:
  static constexpr std::int64_t kStartUnix = 1'700'000'000;

  TimePoint now() const override { return TimePoint(std::chrono::nanoseconds(steadyNanos_.load())); }
  std::int64_t unixSeconds() const override { return unixSeconds_.load(); }
  void sleep(std::chrono::nanoseconds d) const override {
    steadyNanos_ += d.count();
    std::function<void()> hook;
    {
      std::lock_guard lock(hookMutex_);
      hook = onSleep_;
    }
    if (hook) hook();
  }

  // Seconds the waits have let pass.
  double elapsedSeconds() const { return static_cast<double>(steadyNanos_.load()) / 1e9; }
  void setUnix(std::int64_t seconds) { unixSeconds_ = seconds; }
  // Runs after every slice of sleep (a test can cancel a context there).
  void setOnSleep(std::function<void()> hook) {
    std::lock_guard lock(hookMutex_);
    onSleep_ = std::move(hook);
  }

 private:
  mutable std::atomic<std::int64_t> steadyNanos_{0};
  std::atomic<std::int64_t> unixSeconds_{kStartUnix};
  mutable std::mutex hookMutex_;
  std::function<void()> onSleep_;
};

// A background context whose time is `clock`.
inline Context contextWith(const std::shared_ptr<FakeClock>& clock) { return Context::background().withClock(clock); }

}  // namespace ferno::testkit
