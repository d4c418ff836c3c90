#pragma once
// A small cancellation context: an optional deadline and a shared cancel flag. Copies share the flag,
// so cancelling any copy (for example from a SIGINT handler) cancels them all.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "support/error.h"

namespace ferno::http {

class Context {
 public:
  using Clock = std::chrono::steady_clock;

  // A context that is never cancelled and has no deadline.
  static Context background() { return Context(); }
  // A copy with a fresh cancel flag of its own (still ending when this one ends).
  Context withCancel() const;
  // A copy whose deadline is the earlier of this one's and `deadline`.
  Context withDeadline(Clock::time_point deadline) const;

  // Cancels this context, its copies and the contexts made from it with withCancel.
  void cancel() const { flags_.back()->store(true); }
  bool cancelled() const;
  const std::optional<Clock::time_point>& deadline() const { return deadline_; }
  // Why the context ended: Canceled() or DeadlineExceeded(); success while it is live.
  Status err() const;

  // Marker errors, compared by identity with ferno::is.
  static const Error& Canceled();          // "context canceled"
  static const Error& DeadlineExceeded();  // "context deadline exceeded"

 private:
  // Its own flag last, the flags of the contexts it was made from before it.
  std::vector<std::shared_ptr<std::atomic<bool>>> flags_{std::make_shared<std::atomic<bool>>(false)};
  std::optional<Clock::time_point> deadline_;
};

}  // namespace ferno::http
