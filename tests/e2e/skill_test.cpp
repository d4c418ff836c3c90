// `vorn skill install` as a user runs it: the real binary on a fresh home, with standard input a
// pipe and with standard input a pseudo-terminal answering the prompts.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/e2e/harness.h"

namespace ferno::e2e {
namespace {

// Runs vorn on a pseudo-terminal; each answer is typed once the output so far ends with its prompt.
struct PtyRun {
  int exitCode = -1;
  std::string screen;
};

PtyRun runOnTerminal(const std::vector<std::string>& args, const std::string& home,
                     const std::vector<std::pair<std::string, std::string>>& answers) {
  PtyRun result;
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return result;
  if (pid == 0) {
    ::setenv("HOME", home.c_str(), 1);
    if (::chdir(home.c_str()) != 0) ::_exit(126);
    std::vector<std::string> all{vornPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  size_t next = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buf[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 200) > 0) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;  // the child closed the terminal
      result.screen.append(buf, static_cast<size_t>(n));
    }
    if (next < answers.size() && result.screen.ends_with(answers[next].first)) {
      const std::string line = answers[next].second + "\n";
      if (::write(master, line.data(), line.size()) < 0) break;
      ++next;
    }
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

TEST(SkillInstall, FreshHomeWithoutATerminal) {
  TempDir home;
  RunOptions options;
  options.env["HOME"] = home.path().string();
  RunResult first = runVorn({"skill", "install", "--scope", "user", "--agent", "codex", "--yes"}, options);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto target = home.path() / ".agents/skills/vorn";
  EXPECT_EQ(first.out, "  - vorn -> " + target.string() + " (codex)\n");
  EXPECT_TRUE(std::filesystem::exists(target / "references/modules/vorn-gateway-api.md"));
  RunResult second = runVorn({"skill", "install", "--scope", "user", "--agent", "codex", "--yes"}, options);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out, "");

  RunResult prompt = runVorn({"skill", "install"}, options);
  EXPECT_EQ(prompt.exitCode, 1);
  EXPECT_TRUE(prompt.out.starts_with("mivo: scope-selection-required\n")) << prompt.out;
  EXPECT_NE(prompt.out.find("--scope"), std::string::npos) << prompt.out;
  EXPECT_EQ(prompt.err, "Error: Agent selection failed.\n");
}

TEST(SkillInstall, UserScopeNeedsAnAbsoluteHome) {
  const std::vector<std::string> userScope{"skill", "install", "--scope", "user", "--agent", "codex", "--yes"};
  struct Case {
    const char* name;
    std::optional<std::string> home;
  } const cases[] = {{"unset", std::nullopt}, {"empty", ""}, {"relative", "home/me"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir cwd;
    RunOptions options;
    options.env["HOME"] = c.home;
    options.workingDir = cwd.path();
    RunResult r = runVorn(userScope, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("Error: ")) << r.err;
    EXPECT_NE(r.err.find("HOME"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));

    // Project scope has no need of a home folder.
    RunResult project = runVorn({"skill", "install", "--scope", "project", "--agent", "codex", "--yes"}, options);
    EXPECT_EQ(project.exitCode, 0) << project.err;
    EXPECT_TRUE(std::filesystem::exists(cwd.path() / ".agents/skills/vorn/SKILL.md"));
  }
}

TEST(SkillInstall, PromptsOnATerminal) {
  TempDir home;
  std::filesystem::create_directories(home.path() / ".claude");
  PtyRun run = runOnTerminal({"skill", "install"}, home.path().string(),
                             {{"Scope (user/project) [user]: ", "pro"},
                              {"Scope (user/project) [user]: ", " P "},
                              {"Proceed? [y/N] ", "yes"}});
  EXPECT_EQ(run.exitCode, 0) << run.screen;
  EXPECT_NE(run.screen.find("Invalid scope selection."), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("  - vorn -> " + (home.path() / ".claude/skills/vorn").string() + " (claude-code)"),
            std::string::npos)
      << run.screen;
  EXPECT_TRUE(std::filesystem::exists(home.path() / ".claude/skills/vorn/SKILL.md"));
}

}  // namespace
}  // namespace ferno::e2e
