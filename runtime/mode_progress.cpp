/*
 * Shows the progress of multi-request modes as one terminal line that is rewritten in place.
 * Progress reports go through show(), which marks the line as visible; finish() erases it only
 * while that mark is set. progressLineFor decides whether a stream gets such a line at all.
 */
#include "runtime/mode_progress.h"

#include <string>
#include <utility>
#include <fmt/format.h>

#include "support/out_stream.h"
#include "support/text.h"

namespace ferno::runtime {
namespace {

// Carriage return, the text, then "erase to the end of the line" for whatever a longer earlier text
// left behind.
class TerminalProgressLine final : public ModeProgress {
 public:
  TerminalProgressLine(OutStream& out, std::string maxPagesFlag) : out_(out), maxPagesFlag_(std::move(maxPagesFlag)) {}

  void pagesFetched(int pages, std::size_t items) override {
    show(fmt::format("Fetching pages: {} {} so far, {} {}", pages, pages == 1 ? "page" : "pages", items,
                     items == 1 ? "item" : "items"));
  }

  void waiting(std::chrono::nanoseconds elapsed, std::chrono::nanoseconds nextPoll) override {
    show(fmt::format("Waiting for the operation to complete: {} elapsed, next check in {}", wholeSeconds(elapsed),
                     wholeSeconds(nextPoll)));
  }

  // A line of its own that stays: the person learns the answer may be incomplete.
  void pageLimitReached(int pages) override {
    out_ << "\r" << fmt::format("stopped after {} {}; more may remain: raise --{}", pages, pages == 1 ? "page" : "pages",
                                 maxPagesFlag_)
         << "\x1b[K\n" << ferno::flush;
    // The newline has moved the cursor past the message, so a later finish() must find nothing to
    // erase and the message stays.
    shown_ = false;
  }

  void finish() override {
    // Makes a second call, or one before any report, write nothing.
    if (!shown_) return;
    out_ << "\r\x1b[K" << ferno::flush;
    shown_ = false;
  }

 private:
  // Rounds to the nearest second, so 1.6 s counts as 2 s; exact halves go to the even second.
  static std::string wholeSeconds(std::chrono::nanoseconds d) {
    return formatDuration(std::chrono::round<std::chrono::seconds>(d));
  }

  void show(const std::string& text) {
    // Flushed at once, because without a newline the text could otherwise sit in the buffer.
    out_ << "\r" << text << "\x1b[K" << ferno::flush;
    shown_ = true;
  }

  // Not owned; the stream must outlive this object.
  OutStream& out_;
  std::string maxPagesFlag_;
  bool shown_ = false;
};

}  // namespace

std::unique_ptr<ModeProgress> newTerminalProgressLine(OutStream& out, std::string maxPagesFlag) {
  return std::make_unique<TerminalProgressLine>(out, std::move(maxPagesFlag));
}

std::shared_ptr<ModeProgress> progressLineFor(OutStream& err, const std::function<bool(int fd)>& isTerminal,
                                              std::string maxPagesFlag) {
  // The descriptor is tested first, so `isTerminal` is never asked about a negative one.
  if (err.descriptor() < 0 || !isTerminal || !isTerminal(err.descriptor())) return nullptr;
  return newTerminalProgressLine(err, std::move(maxPagesFlag));
}

}  // namespace ferno::runtime
