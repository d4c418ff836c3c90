// Help layout: sections, groups, hidden parts left out, flag columns.
#include <gtest/gtest.h>

#include "sample_tree.h"
#include "support/out_stream.h"

namespace ferno::cli {
namespace {

using testing::SampleTree;

// Pins the help text of a command tree, either by running the tree with a captured output stream
// and comparing the whole text, or by asking helpString and usageString and searching the result.
// Cases use a SampleTree made anew for the test, or a small tree built by hand where the layout
// needs another shape. Whole layouts are compared byte for byte, so a changed column width, blank
// line or section order shows up here. The constant below is the section of flags inherited from
// the root, which the tests for "keys" and "get-key" append to their own expected text.
constexpr const char* kGlobalFlags =
    "Global Flags:\n"
    "      --hostname string   Server hostname (overrides $VORN_HOST)\n"
    "  -o, --output string     Output format: table|json|yaml|raw (default \"table\")\n";

// On the root the persistent flags are its own, so they stand under "Flags:" next to help and
// version, and no "Global Flags:" section appears.
TEST(Help, RootWithGroupsAndAdditionalCommands) {
  SampleTree t;
  ASSERT_TRUE(t.run({"--help"}).status);
  EXPECT_EQ(t.out.str(),
            "Command-line tool for the Vorn Gateway management API\n"
            "\n"
            "Usage:\n"
            "  vorn [command]\n"
            "\n"
            "Authentication:\n"
            "  auth        Authenticate vorn with a host\n"
            "\n"
            "Modules:\n"
            "  apis        APIs operations\n"
            "  keys        Keys operations\n"
            "\n"
            "Additional Commands:\n"
            "  help        Help about any command\n"
            "  search      Search generated commands\n"
            "\n"
            "Flags:\n"
            "  -h, --help              help for vorn\n"
            "      --hostname string   Server hostname (overrides $VORN_HOST)\n"
            "  -o, --output string     Output format: table|json|yaml|raw (default \"table\")\n"
            "  -v, --version           version for vorn\n"
            "\n"
            "Use \"vorn [command] --help\" for more information about a command.\n");
}

// A command with children but no action prints its help when named alone, and that counts as
// success. With no groups the heading is "Available Commands:" instead of "Additional Commands:".
// Each flag section is aligned by itself: "--help" is followed by three spaces here, but by
// fourteen on the root, where "--hostname string" sets the width.
TEST(Help, GroupCommandWithoutGroupsListsAvailableCommands) {
  SampleTree t;
  ASSERT_TRUE(t.run({"keys"}).status);
  // The first piece has to be a std::string, because + cannot join a literal to the plain pointer
  // kGlobalFlags.
  EXPECT_EQ(t.out.str(), std::string("Keys operations\n"
                                     "\n"
                                     "Usage:\n"
                                     "  vorn keys [command]\n"
                                     "\n"
                                     "Available Commands:\n"
                                     "  create-key  Create a key\n"
                                     "  get-key     Get a key\n"
                                     "\n"
                                     "Flags:\n"
                                     "  -h, --help   help for keys\n"
                                     "\n") +
                             kGlobalFlags +
                             "\n"
                             "Use \"vorn keys [command] --help\" for more information about a command.\n");
}

TEST(Help, LeafWithAliasesFlagsAndGlobalFlags) {
  SampleTree t;
  // The key ID is described as required, yet asking for help succeeds without it.
  ASSERT_TRUE(t.run({"keys", "get-key", "-h"}).status);
  EXPECT_EQ(t.out.str(), std::string("Get a key\n"
                                     "\n"
                                     "Usage:\n"
                                     "  vorn keys get-key [flags]\n"
                                     "\n"
                                     "Aliases:\n"
                                     "  get-key, gk\n"
                                     "\n"
                                     "Flags:\n"
                                     "      --format string   Key format. (query)\n"
                                     "  -h, --help            help for get-key\n"
                                     "      --key-id string   The key ID. (path, required)\n"
                                     "      --page int64      Page number. (query) (default 1)\n"
                                     "\n") +
                             kGlobalFlags);
}

TEST(Help, LongTextExamplesAndRunnableParent) {
  auto root = newCommand("tool", "Short text");
  // The trailing blank lines are trimmed, so one empty line separates "More." from "Usage:", while
  // the empty line inside the text stays. The long text replaces "Short text", which does not
  // appear at all.
  root->setLong("Long text.\n\nMore.\n  \n");
  root->setExample("  tool run --all\n  tool run x");
  // The root's own action is what adds the "tool [flags]" usage line; its children add "tool
  // [command]".
  root->setRun([](Command&, const std::vector<std::string>&) -> Status { return {}; });
  // This name has 24 characters and widens the column for its siblings: "help" is padded to 24 and
  // followed by one space. The children need an action, since a command with nothing to run is not
  // available for listing.
  root->addCommand(newCommand("a-very-long-command-name", "Long name"))
      .setRun([](Command&, const std::vector<std::string>&) -> Status { return {}; });
  root->addCommand(newCommand("run", "Run")).setRun([](Command&, const std::vector<std::string>&) -> Status {
    return {};
  });
  ferno::StringOutStream out;
  root->setOut(out).setArgs({"--help"});
  ASSERT_TRUE(root->execute());
  EXPECT_EQ(out.str(),
            "Long text.\n"
            "\n"
            "More.\n"
            "\n"
            "Usage:\n"
            "  tool [flags]\n"
            "  tool [command]\n"
            "\n"
            "Examples:\n"
            "  tool run --all\n"
            "  tool run x\n"
            "\n"
            "Available Commands:\n"
            "  a-very-long-command-name Long name\n"
            "  help                     Help about any command\n"
            "  run                      Run\n"
            "\n"
            "Flags:\n"
            "  -h, --help   help for tool\n"
            "\n"
            "Use \"tool [command] --help\" for more information about a command.\n");
}

TEST(Help, HiddenAndDeprecatedPartsAreLeftOut) {
  SampleTree t;
  const std::string rootHelp = t.root->helpString();
  EXPECT_EQ(rootHelp.find("login"), std::string::npos);
  EXPECT_EQ(rootHelp.find("__ferno"), std::string::npos);
  // Both flags exist on the root and are inherited by its children, so their absence comes from
  // filtering the text.
  EXPECT_EQ(rootHelp.find("--insecure"), std::string::npos);
  EXPECT_EQ(rootHelp.find("--debug"), std::string::npos);
  const std::string keysHelp = t.cmd({"keys"}).helpString();
  EXPECT_EQ(keysHelp.find("secret-op"), std::string::npos);
  EXPECT_EQ(keysHelp.find("rotate-key"), std::string::npos);
  // The flag old-name is among the local flags of get-key, and is only left out of the printed
  // help.
  const std::string getHelp = t.cmd({"keys", "get-key"}).helpString();
  EXPECT_EQ(getHelp.find("old-name"), std::string::npos);
}

TEST(Help, UsageStringIsTheTailOfHelp) {
  SampleTree t;
  const std::string usage = t.root->usageString();
  EXPECT_EQ(usage.find("Usage:\n"), 0u);
  const std::string help = t.root->helpString();
  // Compares the last usage.size() characters of the help. Were the usage longer than the help,
  // the unsigned difference would wrap and substr would throw, so the test could not pass by
  // accident.
  EXPECT_EQ(help.substr(help.size() - usage.size()), usage);
}

TEST(Help, GroupedChildrenWithUnknownGroupCountAsAdditional) {
  auto root = newCommand("tool");
  root->addGroup("g", "Group:");
  auto noop = [](Command&, const std::vector<std::string>&) -> Status { return {}; };
  root->addCommand(newCommand("in", "In group")).setGroupId("g").setRun(noop);
  // No group "zz" was added, but setting the id is accepted; the listing then treats the command
  // as having no group.
  root->addCommand(newCommand("stray", "Unknown group")).setGroupId("zz").setRun(noop);
  ferno::StringOutStream out;
  // Without arguments a root that has no action prints its help, which is how the text reaches the
  // stream.
  root->setOut(out).setArgs({});
  ASSERT_TRUE(root->execute());
  const std::string help = out.str();
  EXPECT_NE(help.find("Group:\n  in          In group\n\nAdditional Commands:\n  help        Help about any command\n"
                      "  stray       Unknown group\n"),
            std::string::npos)
      << help;
}

}  // namespace
}  // namespace ferno::cli
