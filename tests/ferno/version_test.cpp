/*
 * Checks row by row how resolveVersion fills the version triple: strings already set in the build
 * are kept, otherwise module, revision and time supply them, with dev, none and unknown as
 * fallbacks.
 */
#include "ferno/version.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(ResolveVersion, EachFieldOnItsOwn) {
  struct Case {
    const char* name;
    BuildStrings build;
    std::string module, revision, time;
    // Appends +dirty to a revision taken from the argument, not to one the build already holds.
    bool modified;
    VersionTriple want;
  } cases[] = {
      {"nothing recorded", {}, "", "", "", false, {"dev", "none", "unknown"}},
      {"dirty module", {}, "1.2.3+dirty", "abc", "2024-01-02T03:04:05Z", true,
       {"1.2.3", "abc+dirty", "2024-01-02T03:04:05Z"}},
      {"devel", {}, "(devel)", "abc", "", false, {"dev", "abc", "unknown"}},
      {"only +dirty", {}, "+dirty", "", "", false, {"dev", "none", "unknown"}},
      {"passed build strings stay", {"1.0.0", "c0ffee", "2020-01-01"}, "2.0.0", "abc", "2024", true,
       {"1.0.0", "c0ffee", "2020-01-01"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolveVersion(c.build, c.module, c.revision, c.time, c.modified), c.want) << c.name;
}

}  // namespace
}  // namespace ferno
