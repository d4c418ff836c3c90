// Help lines of flags.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/flag_set.h"
#include "cli/flag_usages.h"

namespace ferno::cli {
namespace {

// Checks how flagUsages turns flags into help lines: sorted by long name, with descriptions in one
// column set by the widest entry, here "--agent stringArray". Flags without a shorthand are
// indented to line up with the others. Empty and false defaults are not shown, and text defaults
// are quoted.
TEST(FlagUsages, AlignedSortedWithTypesAndDefaults) {
  FlagSet set;
  set.add<std::string>({"output", 'o'}, "table", "Output format: table|json|yaml|raw");
  set.add<std::string>("hostname", "", "Server hostname");
  set.add<bool>("debug", false, "Print details").markHidden();
  set.add<int>("limit", 20, "Maximum number of results");
  set.add<bool>({"yes", 'y'}, false, "Skip prompts");
  set.add<StringArray>("agent", {}, "Target agent id.");
  set.add<std::vector<std::int64_t>>("ids", {1, 2}, "Ids");
  set.add<std::string>("old", "", "Old").markDeprecated("gone");
  EXPECT_EQ(flagUsages(set.all()),
            "      --agent stringArray   Target agent id.\n"
            "      --hostname string     Server hostname\n"
            "      --ids int64Slice      Ids (default [1,2])\n"
            "      --limit int           Maximum number of results (default 20)\n"
            "  -o, --output string       Output format: table|json|yaml|raw (default \"table\")\n"
            "  -y, --yes                 Skip prompts\n");
}

TEST(FlagUsages, EmptyWhenEverythingIsHidden) {
  FlagSet set;
  // With no visible flag the result is empty, without even a line break.
  set.add<bool>("debug", false, "x").markHidden();
  EXPECT_EQ(flagUsages(set.all()), "");
}

}  // namespace
}  // namespace ferno::cli
