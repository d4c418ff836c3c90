/*
 * Derives contexts by copying, so that a derived one can end earlier than its parent but never
 * outlive it.
 */
#include "http/context.h"

#include <algorithm>

namespace ferno::http {

Context Context::withCancel() const {
  Context c = *this;
  // The copied flags are shared, so cancelling the parent ends this context too, but not the
  // reverse.
  c.flags_.push_back(std::make_shared<std::atomic<bool>>(false));
  return c;
}

Context Context::withDeadline(Clock::time_point deadline) const {
  Context c = *this;
  c.deadline_ = deadline_ ? std::min(*deadline_, deadline) : deadline;
  return c;
}

bool Context::cancelled() const {
  return std::any_of(flags_.begin(), flags_.end(), [](const auto& f) { return f->load(); });
}

Status Context::err() const {
  // Cancellation is reported even if the deadline has passed too.
  if (cancelled()) return fail(Canceled());
  if (deadline_ && Clock::now() >= *deadline_) return fail(DeadlineExceeded());
  return {};
}

const Error& Context::Canceled() {
  static const Error e("context canceled");
  return e;
}

const Error& Context::DeadlineExceeded() {
  static const Error e("context deadline exceeded");
  return e;
}

}  // namespace ferno::http
