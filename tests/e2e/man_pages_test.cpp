// The manual pages the build writes from the command tree: one per visible command, hidden ones
// left out, the root's page with the program's exit statuses, environment and files, and every page
// formatted by man without a single groff warning.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace ferno::e2e {
namespace {

using testkit::runCommand;

namespace fs = std::filesystem;

std::set<std::string> pageNames() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(VORN_MAN_DIR)) names.insert(entry.path().filename().string());
  return names;
}

// The page as man renders it for a reader: plain text, 200 columns so lines do not wrap.
RunResult render(const std::string& page) {
  RunOptions options;
  options.env = {{"MANWIDTH", "200"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LANG", "C.UTF-8"}};
  return runCommand("/usr/bin/man", {"-l", (fs::path(VORN_MAN_DIR) / page).string()}, options);
}

TEST(ManPagesTest, OnePagePerVisibleCommand) {
  const std::set<std::string> names = pageNames();
  for (const char* expected : {"vorn.1.gz", "vorn-keys.1.gz", "vorn-keys-get-key.1.gz", "vorn-auth.1.gz",
                               "vorn-auth-login.1.gz", "vorn-auth-status.1.gz", "vorn-commands-show.1.gz",
                               "vorn-search.1.gz"}) {
    EXPECT_TRUE(names.contains(expected)) << expected;
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Hidden: the meta commands, the second login; the framework's help command has no page either.
    EXPECT_EQ(name.find("__"), std::string::npos);
    EXPECT_NE(name, "vorn-login.1.gz");
    EXPECT_NE(name, "vorn-help.1.gz");
    EXPECT_TRUE(name.ends_with(".1.gz"));
  }
}

TEST(ManPagesTest, EveryPagePassesGroffsWarnings) {
  // All pages through one man (one .TH starts each page), which is quick; only when that warns is
  // every page formatted on its own, to name the ones at fault.
  const std::string script =
      "all() { for page in \"$1\"/*.1.gz; do gzip -dc \"$page\"; done; }; "
      "w=$(all \"$1\" | man --warnings -E UTF-8 -l - 2>&1 >/dev/null); [ -z \"$w\" ] && exit 0; "
      "printf 'all pages:\\n%s\\n' \"$w\"; "
      "for page in \"$1\"/*.1.gz; do w=$(man --warnings -E UTF-8 -l \"$page\" 2>&1 >/dev/null); "
      "[ -n \"$w\" ] && printf '%s:\\n%s\\n' \"$page\" \"$w\"; done; exit 1";
  RunOptions options;
  options.env = {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LANG", "C.UTF-8"}};
  RunResult result = runCommand("/usr/bin/sh", {"-c", script, "sh", VORN_MAN_DIR}, options);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_GT(pageNames().size(), 80u);
}

TEST(ManPagesTest, RootPageHasGlobalFlagsExitStatusEnvironmentAndFiles) {
  RunResult result = render("vorn.1.gz");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string& text = result.out;
  for (const char* expected :
       {"vorn - Command-line tool for the Vorn Gateway management API", "SYNOPSIS", "vorn <command> [flags]",
        "--hostname string", "Server hostname (overrides $VORN_HOST)", "-o, --output string",
        "Output format: table|json|yaml|raw (default \"table\")", "EXIT STATUS", "ENVIRONMENT", "VORN_HOST",
        "VORN_CONFIG_DIR", "FILES", "~/.config/vorn/hosts.yml", "vorn commands --json", "SEE ALSO", "vorn-keys(1)",
        "vorn-auth(1)"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  for (const char* absent : {"--insecure", "--debug", "__ferno", "vorn-login(1)"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

TEST(ManPagesTest, CommandPageHasUsageFlagsRequiredMarksAndLinksUpAndDown) {
  RunResult leaf = render("vorn-keys-get-key.1.gz");
  ASSERT_EQ(leaf.exitCode, 0) << leaf.err;
  for (const char* expected : {"vorn-keys-get-key - ", "vorn keys get-key [flags]", "OPTIONS", "--key-id string",
                               "(required)", "GLOBAL OPTIONS", "--hostname string", "SEE ALSO", "vorn-keys(1)"}) {
    EXPECT_NE(leaf.out.find(expected), std::string::npos) << expected << "\n" << leaf.out;
  }

  RunResult group = render("vorn-keys.1.gz");
  ASSERT_EQ(group.exitCode, 0) << group.err;
  for (const char* expected : {"vorn keys <command> [flags]", "COMMANDS", "get-key", "vorn(1)", "vorn-keys-get-key(1)"}) {
    EXPECT_NE(group.out.find(expected), std::string::npos) << expected << "\n" << group.out;
  }
}

}  // namespace
}  // namespace ferno::e2e
