/*
 * Checks the text and control sequences that the terminal progress line writes, using an in-memory
 * stream, and when such a line is created.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <sstream>

#include "runtime/mode_progress.h"
#include "support/out_stream.h"

namespace ferno::runtime {
namespace {

using namespace std::chrono_literals;

TEST(ProgressLine, RewritesOneLineInPlaceAndErasesIt) {
  ferno::StringOutStream out;
  auto line = newTerminalProgressLine(out);
  line->pagesFetched(1, 1);
  line->pagesFetched(2, 11);
  line->waiting(12400ms, 4s);
  line->finish();
  // Each update returns to the line start with \r and clears to the end with ESC[K, so a shorter
  // text leaves no remains. 12400ms is cut to 12s.
  EXPECT_EQ(out.str(),
            "\rFetching pages: 1 page so far, 1 item\x1b[K"
            "\rFetching pages: 2 pages so far, 11 items\x1b[K"
            "\rWaiting for the operation to complete: 12s elapsed, next check in 4s\x1b[K"
            "\r\x1b[K");
  line->finish();  // nothing shown, nothing to erase
  EXPECT_TRUE(out.str().ends_with("4s\x1b[K\r\x1b[K"));
}

TEST(ProgressLine, NothingToEraseWhenNothingWasShown) {
  ferno::StringOutStream out;
  newTerminalProgressLine(out)->finish();
  EXPECT_EQ(out.str(), "");
}

TEST(ProgressLine, OnlyTheProcessStandardErrorOnATerminalGetsOne) {
  ferno::StringOutStream err;
  // The result can be null, so callers must cope with having no progress line.
  EXPECT_EQ(progressLineFor(err), nullptr);
}

}  // namespace
}  // namespace ferno::runtime
