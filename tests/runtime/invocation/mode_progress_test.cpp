/*
 * Checks the exact bytes of the progress line that is rewritten in place on a terminal, and when
 * such a line is made at all. Pages and waiting overwrite one another, and finish erases what is
 * showing.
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
  // The carriage return goes back to the line's start and the escape clears to its end, so a
  // shorter text leaves nothing of a longer one. The 12400 ms appear as whole seconds, 12s.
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

TEST(ProgressLine, APageLimitLeavesOneLineNamingTheFlag) {
  ferno::StringOutStream out;
  auto line = newTerminalProgressLine(out, "ferno-max-pages");
  line->pagesFetched(2, 20);
  line->pageLimitReached(2);
  line->finish();  // the notice stays
  EXPECT_EQ(out.str(),
            "\rFetching pages: 2 pages so far, 20 items\x1b[K"
            "\rstopped after 2 pages; more may remain: raise --ferno-max-pages\x1b[K\n");
}

TEST(ProgressLine, OnlyAStreamOnATerminalGetsOne) {
  ferno::StringOutStream err;  // no descriptor
  // The check would say yes, but a stream without a descriptor has nothing to ask about.
  EXPECT_EQ(progressLineFor(err, [](int) { return true; }), nullptr);
  ferno::DescriptorOutStream pipeLike(2, nullptr, 0);
  EXPECT_EQ(progressLineFor(pipeLike, [](int) { return false; }), nullptr);
  EXPECT_EQ(progressLineFor(pipeLike, {}), nullptr);
  EXPECT_NE(progressLineFor(pipeLike, [](int fd) { return fd == 2; }), nullptr);
}

}  // namespace
}  // namespace ferno::runtime
