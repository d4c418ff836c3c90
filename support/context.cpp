/*
 * Contexts are derived by copying and changing one member, so the parent stays as it was. Waiting
 * polls the flags and the clock between short sleeps, since a flag cannot wake a sleeping thread.
 */
#include "support/context.h"

#include <algorithm>

namespace ferno {

Context Context::withCancel() const {
  Context child = *this;
  // The new flag goes last because cancel() sets the last one; the inherited flags before it still
  // end the child.
  child.flags_.push_back(std::make_shared<std::atomic<bool>>(false));
  return child;
}

Context Context::withClock(std::shared_ptr<const Clock> clock) const {
  Context child = *this;
  child.clock_ = clock ? std::move(clock) : Clock::system();
  return child;
}

Context Context::withDeadline(TimePoint deadline) const {
  Context child = *this;
  // A child can only shorten the deadline, never extend it.
  if (!child.deadline_ || deadline < *child.deadline_) child.deadline_ = deadline;
  return child;
}

bool Context::cancelled() const {
  return std::any_of(flags_.begin(), flags_.end(),
                     [](const auto& flag) { return flag->load(std::memory_order_relaxed); });
}

namespace {

// Short slices, so a cancel from a signal handler is noticed well within a tenth of a second.
constexpr std::chrono::nanoseconds kWaitSlice = std::chrono::milliseconds(50);

}  // namespace

Status Context::wait(std::chrono::nanoseconds d) const {
  const auto end = now() + d;
  for (;;) {
    // Checked before the end time, so even a zero wait fails on an ended context. A 120 ms wait
    // sleeps about 50, 50 and 20 ms.
    VORN_TRY(err());
    const auto at = now();
    if (at >= end) return {};
    sleep(std::min<std::chrono::nanoseconds>(end - at, kWaitSlice));
  }
}

Status Context::waitUnlessCancelled(std::chrono::nanoseconds d) const {
  const auto end = now() + d;
  for (;;) {
    if (cancelled()) return fail(Canceled());
    const auto at = now();
    if (at >= end) return {};
    sleep(std::min<std::chrono::nanoseconds>(end - at, kWaitSlice));
  }
}

Status Context::err(TimePoint now) const {
  // A cancel takes precedence when the deadline has passed too.
  if (cancelled()) return fail(Canceled());
  if (deadline_ && now >= *deadline_) return fail(DeadlineExceeded());
  return {};
}

const Error& Context::Canceled() {
  // One static instance, since is() compares nodes, not text.
  static const Error canceled("context canceled");
  return canceled;
}

const Error& Context::DeadlineExceeded() {
  static const Error exceeded("context deadline exceeded");
  return exceeded;
}

}  // namespace ferno
