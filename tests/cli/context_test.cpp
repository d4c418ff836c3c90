// The cancellation context and how commands reach it.
#include <gtest/gtest.h>

#include "cli/command.h"

namespace ferno::cli {
namespace {

// Checks how cancellation and deadlines pass between contexts, and how a command finds its context
// through its parents. Cancelling reaches copies and derived contexts but does not travel back up
// to the parent. Deadlines are tested by handing `err` a time, so no test has to wait.
TEST(Context, CancelReachesCopiesAndDerivedContexts) {
  Context base = Context::background();
  Context copy = base;
  Context child = base.withCancel();
  EXPECT_FALSE(child.cancelled());
  // `err()` tests true while the context is live and false once it holds an error.
  EXPECT_TRUE(child.err());
  base.cancel();
  EXPECT_TRUE(copy.cancelled());
  EXPECT_TRUE(child.cancelled());
  ASSERT_FALSE(child.err());
  EXPECT_TRUE(is(child.err().error(), Context::Canceled()));
  EXPECT_EQ(child.err().error().text(), "context canceled");
}

TEST(Context, CancellingAChildLeavesTheParentLive) {
  Context base;
  Context child = base.withCancel();
  child.cancel();
  EXPECT_TRUE(child.cancelled());
  EXPECT_FALSE(base.cancelled());
}

TEST(Context, DeadlineIsJudgedAtTheGivenTime) {
  const auto t0 = Context::TimePoint{} + std::chrono::hours(1);
  Context ctx = Context::background().withDeadline(t0 + std::chrono::seconds(5));
  Context tighter = ctx.withDeadline(t0 + std::chrono::seconds(1));
  // A derived deadline can only shorten the parent's: 1 second against 5 gives 1, but 9 against 5
  // stays 5.
  Context looser = ctx.withDeadline(t0 + std::chrono::seconds(9));
  EXPECT_EQ(*tighter.deadline(), t0 + std::chrono::seconds(1));
  EXPECT_EQ(*looser.deadline(), t0 + std::chrono::seconds(5));
  EXPECT_TRUE(ctx.err(t0 + std::chrono::seconds(4)));
  // The deadline itself already counts as expired: 4 seconds is still live, 5 is not.
  auto late = ctx.err(t0 + std::chrono::seconds(5));
  ASSERT_FALSE(late);
  EXPECT_TRUE(is(late.error(), Context::DeadlineExceeded()));
}

TEST(Context, CommandsShareTheNearestContext) {
  auto root = newCommand("vorn");
  auto& child = root->addCommand(newCommand("keys"));
  Context ctx = Context::background().withCancel();
  root->setContext(ctx);
  EXPECT_FALSE(child.context().cancelled());
  ctx.cancel();
  EXPECT_TRUE(child.context().cancelled());
  // The same flag, not just an equal state, so a later cancel is seen from either side.
  EXPECT_EQ(child.context().cancelFlag(), ctx.cancelFlag());
}

// A command asked for its context before it had a parent still sees the parent's once attached; a
// root's background context handed out early becomes the one set later.
TEST(Context, AnEarlyAskSetsNothing) {
  auto sub = newCommand("keys");
  const Context& early = sub->context();
  EXPECT_EQ(&sub->context(), &early);
  auto root = newCommand("vorn");
  const Context& rootEarly = root->context();
  auto& child = root->addCommand(std::move(sub));
  Context ctx = Context::background().withCancel();
  root->setContext(ctx);
  ctx.cancel();
  EXPECT_TRUE(child.context().cancelled());
  // This reference was taken before `setContext`, so the root must update the context it already
  // handed out, not put another object in its place.
  EXPECT_TRUE(rootEarly.cancelled());
}

}  // namespace
}  // namespace ferno::cli
