#pragma once
// A small cancellation context: an optional deadline and a shared cancel flag. Copies share the flag,
// so cancelling any copy (for example from a SIGINT handler) cancels them all.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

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

  void cancel() const {
    if (own_) own_->store(true);
  }
  bool cancelled() const;
  const std::optional<Clock::time_point>& deadline() const { return deadline_; }
  // Why the context ended: Canceled() or DeadlineExceeded(); success while it is live.
  Status err() const;

  // Marker errors, compared by identity with ferno::is.
  static const Error& Canceled();          // "context canceled"
  static const Error& DeadlineExceeded();  // "context deadline exceeded"

 private:
  std::shared_ptr<std::atomic<bool>> own_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<const std::atomic<bool>> parent_;
  std::optional<Clock::time_point> deadline_;
};

}  // namespace ferno::http
