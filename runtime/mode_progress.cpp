/*
 * Redraws one status line in place and wipes it when the mode ends. Both reporting methods format
 * a text and hand it to show(), which sets the flag that finish() tests, so finish() writes
 * nothing when no text is on the screen. progressLineFor() decides whether there is a line at all.
 */
#include "runtime/mode_progress.h"

#include <string>
#include <fmt/format.h>
#include <unistd.h>

#include "support/out_stream.h"
#include "support/terminal.h"
#include "support/text.h"

namespace ferno::runtime {
namespace {

// Carriage return, the text, then "erase to the end of the line" for whatever a longer earlier text
// left behind.
class TerminalProgressLine final : public ModeProgress {
 public:
  explicit TerminalProgressLine(OutStream& out) : out_(out) {}

  void pagesFetched(int pages, std::size_t items) override {
    show(fmt::format("Fetching pages: {} {} so far, {} {}", pages, pages == 1 ? "page" : "pages", items,
                     items == 1 ? "item" : "items"));
  }

  void waiting(std::chrono::nanoseconds elapsed, std::chrono::nanoseconds nextPoll) override {
    show(fmt::format("Waiting for the operation to complete: {} elapsed, next check in {}", wholeSeconds(elapsed),
                     wholeSeconds(nextPoll)));
  }

  void finish() override {
    if (!shown_) return;
    out_ << "\r\x1b[K" << ferno::flush;
    shown_ = false;
  }

 private:
  static std::string wholeSeconds(std::chrono::nanoseconds d) {
    // Rounds to the nearest second instead of cutting off: 1.6 s is formatted as 2 s, and 1.4 s as
    // 1 s.
    return formatDuration(std::chrono::round<std::chrono::seconds>(d));
  }

  void show(const std::string& text) {
    out_ << "\r" << text << "\x1b[K" << ferno::flush;
    shown_ = true;
  }

  OutStream& out_;
  bool shown_ = false;
};

}  // namespace

std::unique_ptr<ModeProgress> newTerminalProgressLine(OutStream& out) {
  return std::make_unique<TerminalProgressLine>(out);
}

std::shared_ptr<ModeProgress> progressLineFor(OutStream& err) {
  // The sign is tested first, so isTerminal() is never asked about a negative descriptor.
  if (err.descriptor() < 0 || !isTerminal(err.descriptor())) return nullptr;
  return newTerminalProgressLine(err);
}

}  // namespace ferno::runtime
