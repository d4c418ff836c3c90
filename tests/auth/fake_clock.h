#pragma once
// Fake time for the device login's waits and the refresh rules: sleeping only moves the clock.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

#include "auth/device_login.h"
#include "runtime/oauth_refresh.h"

namespace ferno::auth::testing {

class FakeClocks {
 public:
  static constexpr std::int64_t kStartUnix = 1'700'000'000;

  FakeClocks() {
    steadyNanos() = 0;
    unixSeconds() = kStartUnix;
    setDeviceLoginClock({[] { return DeviceLoginClock::Clock::time_point(std::chrono::nanoseconds(steadyNanos().load())); },
                         [](DeviceLoginClock::Clock::duration d) {
                           steadyNanos() += std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
                           std::function<void()> hook;
                           {
                             std::lock_guard lock(hookMutex());
                             hook = onSleep();
                           }
                           if (hook) hook();
                         }});
    runtime::setRefreshClock([] { return unixSeconds().load(); });
  }
  ~FakeClocks() {
    setDeviceLoginClock({});
    runtime::setRefreshClock(nullptr);
    setOnSleep(nullptr);
  }
  FakeClocks(const FakeClocks&) = delete;
  FakeClocks& operator=(const FakeClocks&) = delete;

  // Seconds the waits have let pass.
  static double elapsedSeconds() { return static_cast<double>(steadyNanos().load()) / 1e9; }
  static void setUnix(std::int64_t seconds) { unixSeconds() = seconds; }
  // Runs after every slice of sleep (a test can cancel a context there).
  static void setOnSleep(std::function<void()> hook) {
    std::lock_guard lock(hookMutex());
    onSleep() = std::move(hook);
  }

 private:
  static std::atomic<std::int64_t>& steadyNanos() {
    static std::atomic<std::int64_t> v{0};
    return v;
  }
  static std::atomic<std::int64_t>& unixSeconds() {
    static std::atomic<std::int64_t> v{kStartUnix};
    return v;
  }
  static std::mutex& hookMutex() {
    static std::mutex mu;
    return mu;
  }
  static std::function<void()>& onSleep() {
    static std::function<void()> hook;
    return hook;
  }
};

}  // namespace ferno::auth::testing
