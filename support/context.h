#pragma once
// A cancellation context: an optional deadline, shared cancel flags and the clock that time is read
// from. Commands run with one and hand it to every request and wait. Copies share the flags, so
// cancelling any copy (for example from a SIGINT handler) ends them all.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "support/clock.h"
#include "support/error.h"

namespace ferno {

class Context {
 public:
  using TimePoint = Clock::TimePoint;

  // A context that is never cancelled and has no deadline.
  static Context background() { return Context(); }
  // A copy with a cancel flag of its own; it still ends when this one is cancelled.
  Context withCancel() const;
  // A copy whose deadline is the earlier of this one's and `deadline`.
  Context withDeadline(TimePoint deadline) const;
  // A copy that reads time from `clock` (and so do the contexts made from it).
  Context withClock(std::shared_ptr<const Clock> clock) const;

  // Cancels this context, its copies and every context made from it. Safe in a signal handler
  // (one lock-free atomic store).
  void cancel() const { flags_.back()->store(true, std::memory_order_relaxed); }
  // Whether this context or one it was made from was cancelled (deadlines not considered).
  bool cancelled() const;
  const std::optional<TimePoint>& deadline() const { return deadline_; }
  // Why the context ended, judged at `now`: Canceled() or DeadlineExceeded(); success while live.
  Status err(TimePoint now) const;
  Status err() const { return err(now()); }

  const Clock& clock() const { return *clock_; }
  TimePoint now() const { return clock_->now(); }
  void sleep(std::chrono::nanoseconds d) const { clock_->sleep(d); }
  // Sleeps for `d` in short slices, ending early with err() once the context is cancelled or past
  // its deadline.
  Status wait(std::chrono::nanoseconds d) const;
  // As wait, but only a cancel ends it early: the deadline is left to whatever comes next.
  Status waitUnlessCancelled(std::chrono::nanoseconds d) const;
  // The raw flag of this context, for a signal handler that must not touch anything else.
  std::atomic<bool>* cancelFlag() const { return flags_.back().get(); }

  // Marker errors, compared by identity with ferno::is.
  static const Error& Canceled();          // "context canceled"
  static const Error& DeadlineExceeded();  // "context deadline exceeded"

 private:
  // Its own flag last, the flags of the contexts it was made from before it.
  std::vector<std::shared_ptr<std::atomic<bool>>> flags_{std::make_shared<std::atomic<bool>>(false)};
  std::optional<TimePoint> deadline_;
  std::shared_ptr<const Clock> clock_ = Clock::system();
};

}  // namespace ferno
