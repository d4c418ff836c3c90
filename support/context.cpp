#include "support/context.h"

#include <algorithm>

namespace ferno {

Context Context::withCancel() const {
  Context child = *this;
  child.flags_.push_back(std::make_shared<std::atomic<bool>>(false));
  return child;
}

Context Context::withDeadline(Clock::time_point deadline) const {
  Context child = *this;
  if (!child.deadline_ || deadline < *child.deadline_) child.deadline_ = deadline;
  return child;
}

bool Context::cancelled() const {
  return std::any_of(flags_.begin(), flags_.end(),
                     [](const auto& flag) { return flag->load(std::memory_order_relaxed); });
}

Status Context::err(Clock::time_point now) const {
  if (cancelled()) return fail(Canceled());
  if (deadline_ && now >= *deadline_) return fail(DeadlineExceeded());
  return {};
}

const Error& Context::Canceled() {
  static const Error canceled("context canceled");
  return canceled;
}

const Error& Context::DeadlineExceeded() {
  static const Error exceeded("context deadline exceeded");
  return exceeded;
}

}  // namespace ferno
