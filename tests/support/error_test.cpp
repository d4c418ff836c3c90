/*
 * Checks that an error keeps its causes reachable while each wrap adds a prefix to its text, and
 * that the macros hand failures on from functions returning Result or Status. Causes are looked up
 * in two ways: find searches the chain by payload type, is searches it by identity. The macro
 * tests use is to show that the original error survives the early return.
 */
#include "support/error.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

struct Payload {
  int code;
};

TEST(Error, WrapPutsPrefixBeforeCauseAndKeepsItReachable) {
  Error inner = Error::typed(Payload{7}, "inner");
  Error outer = wrap(wrap(inner, "middle"), "outer");
  EXPECT_EQ(outer.text(), "outer: middle: inner");
  ASSERT_NE(find<Payload>(outer), nullptr);
  EXPECT_EQ(find<Payload>(outer)->code, 7);
  EXPECT_EQ(find<int>(outer), nullptr);
}

TEST(Error, IdentityIsFoundAnywhereInChainButNotByEqualText) {
  static const Error marker("not authenticated");
  Error joined("a; b", {Error("a"), wrap(marker, "b")});
  EXPECT_TRUE(is(joined, marker));
  // A second Error with the same text has its own identity, so a sentinel has to be defined once
  // and passed on.
  EXPECT_FALSE(is(Error("not authenticated"), marker));
}

TEST(Error, FindWalksDepthFirstInWrappingOrder) {
  Error first = Error::typed(Payload{1}, "first");
  Error second = Error::typed(Payload{2}, "second");
  Error joined("both", {wrap(first, "x"), second});
  // The first payload sits one level deeper than the second, under the wrap "x", yet it wins
  // because one branch is searched to its end before the next. A level-by-level search would give
  // 2.
  EXPECT_EQ(find<Payload>(joined)->code, 1);
}

}  // namespace
}  // namespace ferno

namespace ferno {
namespace {

Result<std::unique_ptr<int>> made(bool ok) {
  if (!ok) return fail("no value");
  return std::make_unique<int>(7);
}

// Two assignments in one function, a move-only value, a declared and an existing variable.
Result<int> sumOfMade(bool first, bool second) {
  VORN_ASSIGN_OR_RETURN(auto a, made(first));
  std::unique_ptr<int> b;
  VORN_ASSIGN_OR_RETURN(b, made(second));
  return *a + *b;
}

TEST(ErrorMacros, AssignOrReturnTakesTheValueOrEndsWithTheFailureUnchanged) {
  EXPECT_EQ(sumOfMade(true, true).value_or(0), 14);
  // Each of the two assignments fails in turn, so both early returns are taken.
  for (auto [first, second] : {std::pair{false, true}, std::pair{true, false}}) {
    auto r = sumOfMade(first, second);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "no value");
  }
  const Error sentinel("sentinel");
  auto passOn = [&]() -> Status {
    VORN_ASSIGN_OR_RETURN(int x, (Result<int>(fail(sentinel))));
    return x == 0 ? Status() : Status(fail("unreached"));
  };
  EXPECT_TRUE(is(passOn().error(), sentinel));
  auto wrapped = [&]() -> Status {
    VORN_ASSIGN_OR_RETURN_WRAP(int x, (Result<int>(fail(sentinel))), "read config");
    return x == 0 ? Status() : Status(fail("unreached"));
  };
  EXPECT_EQ(wrapped().error().text(), "read config: sentinel");
  EXPECT_TRUE(is(wrapped().error(), sentinel));
}

TEST(ErrorMacros, TryWrapPrefixesOnlyAFailureAndKeepsTheCause) {
  const Error cause("disk full");
  int prefixes = 0;
  auto step = [&](bool ok) -> Status {
    // The comma expression counts evaluations of the prefix: none on success, one on failure. Work
    // done to build a prefix therefore costs nothing on the good path.
    VORN_TRY_WRAP(ok ? Status() : Status(fail(cause)), (++prefixes, std::string("save hosts.yml")));
    return {};
  };
  EXPECT_TRUE(step(true));
  EXPECT_EQ(prefixes, 0);
  Status failed = step(false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "save hosts.yml: disk full");
  EXPECT_TRUE(is(failed.error(), cause));
  EXPECT_EQ(prefixes, 1);
}

}  // namespace
}  // namespace ferno
