// Executing a tree: finding the command, persistent flags, required flags, errors, deprecations,
// help and version.
#include <gtest/gtest.h>

#include "cli/args.h"
#include "sample_tree.h"
#include "support/out_stream.h"

namespace ferno::cli {
namespace {

using testing::SampleTree;

// Runs command lines through a SampleTree and checks the command found, the flag values, the text
// on both streams and the returned status. run takes the words after the program name, errorOf
// gives the error text of a failing line, and ran collects the full path and arguments of commands
// that reached their run step. Parsed values can still be read from the tree after a run, so tests
// that need a clean start build another tree. Argument counts are checked before required flags,
// and both before the run step.
TEST(Execute, RunsTheNamedCommandWithItsArguments) {
  SampleTree t;
  auto r = t.run({"search", "create", "api"});
  ASSERT_TRUE(r.status);
  // Compares addresses: the result must point at the tree's own command, not at an equal one.
  EXPECT_EQ(r.command, &t.cmd({"search"}));
  EXPECT_EQ(t.ran, (std::vector<std::string>{"vorn search create api"}));
  EXPECT_EQ(t.err.str(), "");
}

TEST(Execute, AliasesNameTheCommand) {
  SampleTree t;
  ASSERT_TRUE(t.run({"keys", "gk", "--key-id", "k1"}).status);
  // The record shows the command's real name, not the alias that was typed.
  EXPECT_EQ(t.ran, (std::vector<std::string>{"vorn keys get-key"}));
}

TEST(Execute, PersistentFlagsReachEveryDescendantAnywhereOnTheLine) {
  SampleTree t;
  // Persistent flags stand before, between and after the command words. "json" must be taken as
  // the value of -o and not as a command name, while --debug takes no value and must not claim a
  // word.
  auto r = t.run({"-o", "json", "keys", "get-key", "--hostname=h1", "--key-id", "k1", "--debug"});
  ASSERT_TRUE(r.status) << r.status.error().text();
  // The run step's command and the root read the same parsed values.
  EXPECT_EQ(r.command->lookupFlag("output")->value<std::string>(), "json");
  EXPECT_EQ(t.root->persistentFlags().lookup("output")->value<std::string>(), "json");
  EXPECT_EQ(t.root->persistentFlags().lookup("hostname")->value<std::string>(), "h1");
  EXPECT_TRUE(t.root->persistentFlags().lookup("debug")->value<bool>());
}

TEST(Execute, ChangedOnlyForFlagsOnTheLine) {
  SampleTree t;
  ASSERT_TRUE(t.run({"keys", "get-key", "--key-id", "k1", "--page=1"}).status);
  Command& cmd = t.cmd({"keys", "get-key"});
  EXPECT_TRUE(cmd.flagChanged("key-id"));
  EXPECT_TRUE(cmd.flagChanged("page"));  // given, even with the default value
  EXPECT_FALSE(cmd.flagChanged("format"));
  // A root flag seen from a subcommand: it can be looked up there, with its default, but does not
  // count as changed.
  EXPECT_FALSE(cmd.flagChanged("output"));
  // An unknown name answers false and is not an error.
  EXPECT_FALSE(cmd.flagChanged("no-such-flag"));
  EXPECT_EQ(cmd.lookupFlag("output")->value<std::string>(), "table");
}

TEST(Execute, RequiredFlagsAreNamedInOrder) {
  SampleTree t;
  Command& create = t.cmd({"keys", "create-key"});
  // Marked in the order set, file, hostname, the last on the root. The message sorts them by name
  // and mixes local and inherited flags: file, hostname, set.
  create.flags().lookup("set")->markRequired();
  create.flags().lookup("file")->markRequired();
  t.root->persistentFlags().lookup("hostname")->markRequired();
  EXPECT_EQ(t.errorOf({"keys", "create-key", "--dry-run"}),
            "required flag(s) \"file\", \"hostname\", \"set\" not set");
  EXPECT_TRUE(t.ran.empty());

  SampleTree t2;
  EXPECT_EQ(t2.errorOf({"keys", "get-key"}), "required flag(s) \"key-id\" not set");
}

TEST(Execute, ArgumentChecksComeBeforeRequiredFlags) {
  SampleTree t;
  // Now the line lacks both the argument and the flag, and the message shows which check comes
  // first.
  t.cmd({"search"}).flags().lookup("limit")->markRequired();
  EXPECT_EQ(t.errorOf({"search"}), "requires at least 1 arg(s), only received 0");
}

// message is the complete error text, including a suggestion where there is one.
struct UnknownCase {
  std::vector<std::string> args;
  std::string message;
};

class UnknownWords : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownWords, AreErrors) {
  SampleTree t;
  EXPECT_EQ(t.errorOf(GetParam().args), GetParam().message);
  EXPECT_TRUE(t.ran.empty());
}

// In "-o json nosuch x" the word json belongs to -o, so nosuch is the first command word and the
// one named. "kyes" is close enough to "keys" for a suggestion; "nosuch" resembles no command and
// gets none. An unknown flag is reported even when command words follow it.
INSTANTIATE_TEST_SUITE_P(
    Cli, UnknownWords,
    ::testing::Values(UnknownCase{{"nosuch"}, "unknown command \"nosuch\" for \"vorn\""},
                      UnknownCase{{"kyes"}, "unknown command \"kyes\" for \"vorn\"\n\nDid you mean this?\n\tkeys\n"},
                      UnknownCase{{"keys", "nosuch"}, "unknown command \"nosuch\" for \"vorn keys\""},
                      UnknownCase{{"-o", "json", "nosuch", "x"}, "unknown command \"nosuch\" for \"vorn\""},
                      UnknownCase{{"--nope"}, "unknown flag: --nope"},
                      UnknownCase{{"--nope", "keys", "list"}, "unknown flag: --nope"},
                      UnknownCase{{"keys", "get-key", "-x"}, "unknown shorthand flag: 'x' in -x"},
                      UnknownCase{{"keys", "get-key", "--key-id"}, "flag needs an argument: --key-id"}));

TEST(Execute, OutputFlagIsParsedEvenWhenTheCommandIsUnknown) {
  SampleTree t;
  auto r = t.run({"-o", "json", "nosuch"});
  ASSERT_FALSE(r.status);
  // Flags before the unknown word keep their parsed values after the failure, so a caller can
  // still learn which output format was requested.
  EXPECT_EQ(t.root->persistentFlags().lookup("output")->value<std::string>(), "json");
}

TEST(Execute, PrintsErrorAndUsageUnlessSilenced) {
  SampleTree t;
  // Set explicitly, so that usage follows the error whatever the sample tree starts with.
  t.root->setSilenceUsage(false);
  ASSERT_FALSE(t.run({"keys", "get-key"}).status);
  const std::string err = t.err.str();
  // Position 0 means the stream begins with the error line; the usage text comes after it.
  EXPECT_EQ(err.find("Error: required flag(s) \"key-id\" not set\n"), 0u) << err;
  EXPECT_NE(err.find("Usage:\n  vorn keys get-key [flags]"), std::string::npos) << err;
  EXPECT_EQ(t.out.str(), "");
}

TEST(Execute, UnknownCommandHintInsteadOfUsage) {
  SampleTree t;
  t.root->setSilenceUsage(false);
  ASSERT_FALSE(t.run({"nosuch"}).status);
  // The whole stream is compared: an unknown command gets a one-line hint in place of the usage
  // text.
  EXPECT_EQ(t.err.str(), "Error: unknown command \"nosuch\" for \"vorn\"\nRun 'vorn --help' for usage.\n");
}

TEST(Execute, SilencedRootPrintsNothingOnError) {
  SampleTree t;
  t.root->setSilenceErrors();
  // The three failures arise at different stages: the required-flag check, the command lookup and
  // the flag parsing.
  ASSERT_FALSE(t.run({"keys", "get-key"}).status);
  ASSERT_FALSE(t.run({"nosuch"}).status);
  ASSERT_FALSE(t.run({"--nope"}).status);
  EXPECT_EQ(t.err.str(), "");
  EXPECT_EQ(t.out.str(), "");
}

TEST(Execute, SilenceOnASubcommandCoversItOnly) {
  SampleTree t;
  t.root->setSilenceUsage(false);
  t.cmd({"keys", "get-key"}).setSilenceUsage().setSilenceErrors();
  ASSERT_FALSE(t.run({"keys", "get-key"}).status);
  EXPECT_EQ(t.err.str(), "");
  // Same tree, so the silence on get-key is still set; search fails for want of an argument and
  // must print its usage all the same.
  ASSERT_FALSE(t.run({"search"}).status);
  EXPECT_NE(t.err.str().find("Usage:"), std::string::npos);
}

TEST(Execute, RunStepErrorIsReturnedUnchanged) {
  SampleTree t;
  t.root->setSilenceErrors();
  const Error cause("not authenticated");
  t.cmd({"apis", "list-apis"}).setRun([&](Command&, const std::vector<std::string>&) -> Status {
    // The cause sits beneath a new message. is() must still find it after execute, which a copy of
    // the text alone would not allow.
    return fail(wrap(cause, "not logged in"));
  });
  auto r = t.run({"apis", "list-apis"});
  ASSERT_FALSE(r.status);
  EXPECT_TRUE(is(r.status.error(), cause));
  // The command is reported for a failed run too.
  EXPECT_EQ(r.command, &t.cmd({"apis", "list-apis"}));
  EXPECT_EQ(t.err.str(), "");
}

TEST(Execute, DeprecatedCommandAndFlagNoticesGoToStderr) {
  SampleTree t;
  ASSERT_TRUE(t.run({"keys", "rotate-key"}).status);
  // The notice is only a warning: the command still runs, as the next check shows.
  EXPECT_EQ(t.err.str(), "Command \"rotate-key\" is deprecated, this command is deprecated\n");
  EXPECT_EQ(t.ran, (std::vector<std::string>{"vorn keys rotate-key"}));

  // A new tree, so that the stream holds the flag's notice and nothing from the command above.
  SampleTree t2;
  ASSERT_TRUE(t2.run({"keys", "get-key", "--key-id", "k", "--old-name", "x"}).status);
  EXPECT_EQ(t2.err.str(), "Flag --old-name has been deprecated, this flag is deprecated\n");
  EXPECT_EQ(t2.cmd({"keys", "get-key"}).lookupFlag("old-name")->value<std::string>(), "x");
  EXPECT_EQ(t2.out.str(), "");
}

TEST(Execute, HiddenCommandsStillRun) {
  SampleTree t;
  ASSERT_TRUE(t.run({"login"}).status);
  ASSERT_TRUE(t.run({"__ferno", "version"}).status);
  EXPECT_EQ(t.ran, (std::vector<std::string>{"vorn login", "vorn __ferno version"}));
}

TEST(Execute, CommandsWithoutRunStepShowHelp) {
  // The empty list stands for the root itself. Showing help in place of a missing run step counts
  // as success.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"keys"}, {"auth"}}) {
    SampleTree t;
    auto r = t.run(args);
    ASSERT_TRUE(r.status);
    EXPECT_EQ(t.out.str(), r.command->helpString());
    EXPECT_NE(t.out.str().find("Usage:"), std::string::npos);
    EXPECT_TRUE(t.ran.empty());
  }
}

TEST(Execute, LeafWithoutRunStepShowsItsText) {
  auto root = newCommand("vorn", "Root");
  root->addCommand(newCommand("topic", "A topic")).setLong("About the topic.\n");
  ferno::StringOutStream out;
  root->setOut(out).setArgs({"topic"});
  ASSERT_TRUE(root->execute());
  // The long text is followed by one more newline even though it already ends with one, and no
  // usage is added for a command with neither a run step nor children.
  EXPECT_EQ(out.str(), "About the topic.\n\n");
}

TEST(Execute, HelpFlagAndHelpCommand) {
  SampleTree t;
  ASSERT_TRUE(t.run({"keys", "get-key", "--help"}).status);
  const std::string viaFlag = t.out.str();
  EXPECT_EQ(viaFlag.find("Get a key\n\nUsage:\n  vorn keys get-key [flags]\n"), 0u) << viaFlag;
  EXPECT_TRUE(t.ran.empty());  // help instead of running, required flags not checked

  SampleTree t2;
  ASSERT_TRUE(t2.run({"help", "keys", "get-key"}).status);
  // The help command must give exactly the text of the --help flag, so the two cannot drift apart.
  EXPECT_EQ(t2.out.str(), viaFlag);

  SampleTree t3;
  ASSERT_TRUE(t3.run({"keys", "-h"}).status);
  // A command without a run step shows "[command]" in its usage line, where get-key shows
  // "[flags]".
  EXPECT_EQ(t3.out.str().find("Keys operations\n\nUsage:\n  vorn keys [command]\n"), 0u);

  SampleTree t4;
  EXPECT_EQ(t4.errorOf({"help", "nosuch"}), "unknown help topic \"nosuch\"");
}

TEST(Execute, VersionFlagOnTheRoot) {
  for (const auto& flag : {"--version", "-v"}) {
    SampleTree t;
    ASSERT_TRUE(t.run({flag}).status);
    EXPECT_EQ(t.out.str(), "vorn dev (none, unknown)\n");
  }
  SampleTree t;
  // The version flag belongs to the root alone; below it the name is unknown like any other.
  EXPECT_EQ(t.errorOf({"keys", "--version"}), "unknown flag: --version");
}

TEST(Execute, PersistentPreRunOfTheNearestAncestor) {
  SampleTree t;
  std::vector<std::string> seen;
  t.root->setPersistentPreRun([&](Command& cmd, const std::vector<std::string>&) -> Status {
    seen.push_back("root:" + cmd.name());
    return {};
  });
  // This hook replaces the root's for commands under auth, it does not run in addition: "auth
  // status" leaves one entry in seen, not two.
  t.cmd({"auth"}).setPersistentPreRun([&](Command& cmd, const std::vector<std::string>&) -> Status {
    seen.push_back("auth:" + cmd.name());
    return fail("stop");
  });
  ASSERT_TRUE(t.run({"search", "x"}).status);
  ASSERT_FALSE(t.run({"auth", "status"}).status);
  EXPECT_EQ(seen, (std::vector<std::string>{"root:search", "auth:status"}));
  // The failing hook ended the second run before its run step, so only the search is recorded.
  EXPECT_EQ(t.ran, (std::vector<std::string>{"vorn search x"}));
}

TEST(Execute, DisabledFlagParsingPassesEverything) {
  SampleTree t;
  std::vector<std::string> got;
  t.root->addCommand(newCommand("raw"))
      .setDisableFlagParsing()
      .setRun([&](Command&, const std::vector<std::string>& args) -> Status {
        got = args;
        return {};
      });
  ASSERT_TRUE(t.run({"raw", "--x", "-y", "z", "--help"}).status);
  // Even --help arrives as a plain argument, in its place, and triggers no help text.
  EXPECT_EQ(got, (std::vector<std::string>{"--x", "-y", "z", "--help"}));
}

TEST(Execute, ARunStepMayExecuteTheTreeAgain) {
  SampleTree t;
  t.cmd({"apis", "list-apis"}).setRun([&](Command& cmd, const std::vector<std::string>&) -> Status {
    Command& root = cmd.root();
    // The inner run overwrites the root's arguments while the outer run is still in progress, so
    // execute must not depend on them once a run step has started. Only the inner search is
    // recorded, because this run step replaces the one that would have recorded list-apis.
    root.setArgs({"search", "inner"});
    return root.execute();
  });
  ASSERT_TRUE(t.run({"apis", "list-apis"}).status);
  EXPECT_EQ(t.ran, (std::vector<std::string>{"vorn search inner"}));
}

}  // namespace
}  // namespace ferno::cli
