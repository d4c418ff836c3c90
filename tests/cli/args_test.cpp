// The standard argument-count checks and their messages.
#include <gtest/gtest.h>

#include "cli/args.h"

namespace ferno::cli {
namespace {

// Calls the argument validators directly on a command and once through execute, checking the text
// of each refusal and that a refused command never reaches its run step. Validators get the
// command as well as the words, because a message may name the full command path.
struct ArgsCase {
  const char* name;
  ArgsValidator validator;
  std::vector<std::string> args;
  std::string message;  // empty: accepted
};

TEST(ArgsValidators, MessagesInTheFamiliarStyle) {
  // The parent makes the path two words long, "vorn keys". It must outlive cmd, which is a
  // reference to its child.
  auto parent = newCommand("vorn");
  auto& cmd = parent->addCommand(newCommand("keys"));
  const ArgsCase cases[] = {
      {"none ok", noArgs(), {}, ""},
      {"none", noArgs(), {"x"}, "unknown command \"x\" for \"vorn keys\""},
      {"exact ok", exactArgs(2), {"x", "y"}, ""},
      {"exact", exactArgs(1), {"x", "y"}, "accepts 1 arg(s), received 2"},
      {"minimum ok", minimumNArgs(1), {"x"}, ""},
      {"minimum", minimumNArgs(1), {}, "requires at least 1 arg(s), only received 0"},
  };
  for (const auto& c : cases) {
    auto status = c.validator(cmd, c.args);
    if (c.message.empty()) {
      EXPECT_TRUE(status) << c.name;
    } else {
      // A fatal check, since the error may only be read from a failed status.
      ASSERT_FALSE(status) << c.name;
      EXPECT_EQ(status.error().text(), c.message) << c.name;
    }
  }
}

TEST(ArgsValidators, RunBeforeTheRunStep) {
  auto root = newCommand("vorn");
  // Keeps the expected failure from printing.
  root->setSilenceErrors().setSilenceUsage();
  bool ran = false;
  root->addCommand(newCommand("search <query>"))
      .setArgsValidator(minimumNArgs(1))
      .setRun([&](Command&, const std::vector<std::string>&) -> Status {
        ran = true;
        return {};
      });
  root->setArgs({"search"});
  auto status = root->execute();
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text(), "requires at least 1 arg(s), only received 0");
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace ferno::cli
