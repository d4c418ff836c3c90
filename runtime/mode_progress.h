#pragma once
// What the multi-request modes (all pages, waiting for a long-running operation) report while they
// run, and the status line that shows it to a person on a terminal.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "support/out_stream.h"

namespace ferno::runtime {

class ModeProgress {
 public:
  virtual ~ModeProgress() = default;
  // Another page arrived: pages and items collected so far.
  virtual void pagesFetched(int pages, std::size_t items) = 0;
  // Between polls: time since the operation was accepted, and the time left until the next poll.
  virtual void waiting(std::chrono::nanoseconds elapsed, std::chrono::nanoseconds nextPoll) = 0;
  // All pages ended because the page limit was reached while pages still had items, so more may
  // remain. Comes before finish().
  virtual void pageLimitReached(int pages) { (void)pages; }
  // The mode ended (successfully or not); whatever was shown goes away.
  virtual void finish() = 0;
};

// One self-updating line on `out`, rewritten in place and erased by finish(). Meant for standard
// error on a terminal only, so scripts never see it. A page limit that stops --all early replaces it
// with one line that stays: "stopped after N pages; more may remain: raise --<maxPagesFlag>".
std::unique_ptr<ModeProgress> newTerminalProgressLine(OutStream& out, std::string maxPagesFlag = "max-pages");

// The terminal line for `err` when it is written to a descriptor for which `isTerminal` holds;
// nullptr otherwise (string streams in tests, pipes, files) or without `isTerminal`.
std::shared_ptr<ModeProgress> progressLineFor(OutStream& err, const std::function<bool(int fd)>& isTerminal,
                                              std::string maxPagesFlag = "max-pages");

// Calls finish() when the mode's scope ends, whichever way it ends.
class ModeProgressScope {
 public:
  explicit ModeProgressScope(ModeProgress* progress) : progress_(progress) {}
  ~ModeProgressScope() {
    if (progress_ != nullptr) progress_->finish();
  }
  ModeProgressScope(const ModeProgressScope&) = delete;
  ModeProgressScope& operator=(const ModeProgressScope&) = delete;

 private:
  ModeProgress* progress_;
};

}  // namespace ferno::runtime
