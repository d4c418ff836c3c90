/*
 * Checks the text that wrapped and joined errors produce, and the search for payloads and marker
 * errors through their causes.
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
  // Equal text in a separately built Error does not match; wrapping the marker itself does.
  EXPECT_FALSE(is(Error("not authenticated"), marker));
}

TEST(Error, FindWalksDepthFirstInWrappingOrder) {
  Error first = Error::typed(Payload{1}, "first");
  Error second = Error::typed(Payload{2}, "second");
  // The first payload lies one level deeper than the second, so a breadth-first search would
  // return 2.
  Error joined("both", {wrap(first, "x"), second});
  EXPECT_EQ(find<Payload>(joined)->code, 1);
}

}  // namespace
}  // namespace ferno
