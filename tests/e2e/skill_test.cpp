// `vorn skill install` as a user runs it: the real binary on a fresh home, with standard input a
// pipe and with standard input a pseudo-terminal answering the prompts.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/e2e/harness.h"

namespace ferno::e2e {
namespace {

// Runs vorn on a pseudo-terminal; each answer is typed once the output so far ends with its prompt.
struct PtyRun {
  // Stays -1 when the terminal can't be opened or the child ends by a signal, so a test expecting
  // 0 fails in both cases.
  int exitCode = -1;
  std::string screen;
};

PtyRun runOnTerminal(const std::vector<std::string>& args, const std::string& home,
                     const std::vector<std::pair<std::string, std::string>>& answers) {
  PtyRun result;
  int master = -1;
  // The child gets the terminal as its standard input, output and error, so `screen` mixes both
  // output streams in the order they were written.
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return result;
  if (pid == 0) {
    ::setenv("HOME", home.c_str(), 1);
    // `_exit` leaves without running the exit handlers or flushing the buffers that the child
    // copied from the test process.
    if (::chdir(home.c_str()) != 0) ::_exit(126);
    std::vector<std::string> all{vornPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // `argv` points into the strings of `all`, so `all` must not change between here and `execv`,
    // which also needs the closing null.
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
    // The 200 ms limit brings a quiet child back to the deadline check, so waiting for output
    // can't outlast the 60 seconds by much.
    if (::poll(&p, 1, 200) > 0) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;  // the child closed the terminal
      result.screen.append(buf, static_cast<size_t>(n));
    }
    // The whole screen is compared, not the last read, because a prompt can arrive split over
    // several reads. Answers are used strictly in order: one whose prompt never shows holds back
    // those after it.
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
  // "pro" isn't taken as short for "project", so the same prompt is listed twice; " P " then
  // passes despite its spaces and capital. The child works in the home folder, so a project
  // install lands under it as well.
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

namespace fs = std::filesystem;

const std::vector<std::string> kInstallCodex{"skill", "install", "--scope", "user", "--agent", "codex", "--yes"};

// Every name in the folder, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A whole installed skill: its files and the metadata written last.
bool wholeSkill(const fs::path& dir) {
  return fs::exists(dir / "SKILL.md") && fs::exists(dir / "references/catalog.md") && fs::exists(dir / ".mivo.json");
}

// Installs the skill into a fresh home, then makes it look like an older version of it: a same-owner
// folder with another hash and a file the new content does not have.
void installOlderSkill(const fs::path& home) {
  RunOptions options;
  options.env["HOME"] = home.string();
  ASSERT_EQ(runVorn(kInstallCodex, options).exitCode, 0);
  const fs::path target = home / ".agents/skills/vorn";
  fs::permissions(target / ".mivo.json", fs::perms::owner_write, fs::perm_options::add);
  std::ofstream(target / ".mivo.json", std::ios::trunc) << R"({"schemaVersion":1,"appId":"vorn","skillName":"vorn","source":"bundled","hash":"sha256:old"})";
  std::ofstream(target / "old.md") << "old";
}

// The install run again normally: it must succeed, leave the one skill folder whole with the new
// content, and a third run must find nothing to do.
void expectCleanRerun(const fs::path& home) {
  RunOptions options;
  options.env["HOME"] = home.string();
  RunResult rerun = runVorn(kInstallCodex, options);
  EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
  const fs::path skills = home / ".agents/skills";
  EXPECT_EQ(namesIn(skills), std::vector<std::string>{"vorn"});
  EXPECT_TRUE(wholeSkill(skills / "vorn"));
  EXPECT_FALSE(fs::exists(skills / "vorn/old.md"));
  RunResult again = runVorn(kInstallCodex, options);
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "");
}

bool straceWorks() {
  if (!fs::exists("/usr/bin/strace")) return false;
  return testkit::runCommand("/usr/bin/strace", {"-o", "/dev/null", "/bin/true"}).exitCode == 0;
}

// An install killed at each step in turn (strace injects SIGKILL as the call starts): an update at
// each rename, with the file system's exchange of two names and without it (the exchange fails as
// on a file system that lacks it), and a fresh install at each folder it makes and each file it
// finishes (setting its permissions). Killed anywhere, the target
// is absent or whole, and the next run leaves one whole skill and nothing else.
TEST(SkillInstall, AnInstallKilledAtAnyStepIsRecoveredByTheNextRun) {
  if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here";
  struct Mode {
    const char* name;
    bool fresh;
    std::vector<std::string> inject;  // strace arguments before the kill
    std::string killed;               // the calls a kill is injected into
    bool targetAlwaysThere;
  } const modes[] = {
      {"update with exchange", false, {}, "rename,renameat,renameat2", true},
      {"update with two renames", false, {"-e", "inject=renameat2:error=EINVAL"}, "rename,renameat", false},
      {"fresh install", true, {}, "mkdir,mkdirat,chmod,fchmod,fchmodat", false},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    bool finished = false;
    for (int when = 1; when <= 30 && !finished; ++when) {
      SCOPED_TRACE("killed at call " + std::to_string(when));
      TempDir home;
      if (!mode.fresh) installOlderSkill(home.path());
      std::vector<std::string> args{"-f", "-o", "/dev/null"};
      args.insert(args.end(), mode.inject.begin(), mode.inject.end());
      args.insert(args.end(), {"-e", "inject=" + mode.killed + ":signal=KILL:when=" + std::to_string(when), vornPath()});
      args.insert(args.end(), kInstallCodex.begin(), kInstallCodex.end());
      RunOptions options;
      options.env["HOME"] = home.path().string();
      RunResult traced = testkit::runCommand("/usr/bin/strace", args, options);
      finished = traced.exitCode == 0;
      const fs::path target = home.path() / ".agents/skills/vorn";
      if (mode.targetAlwaysThere || finished) {
        EXPECT_TRUE(wholeSkill(target)) << traced.err;
      } else {
        EXPECT_TRUE(!fs::exists(target) || wholeSkill(target)) << traced.err;
      }
      expectCleanRerun(home.path());
    }
    EXPECT_TRUE(finished) << "every run was killed";
  }
}

// Runs vorn where no file may grow beyond 1024 bytes, as on a full disk: writes fail (the signal
// that would end the process is ignored).
RunResult runOnFullDisk(const fs::path& home) {
  RunOptions options;
  options.env["HOME"] = home.string();
  std::vector<std::string> args{"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", vornPath()};
  args.insert(args.end(), kInstallCodex.begin(), kInstallCodex.end());
  return testkit::runCommand("/bin/bash", args, options);
}

TEST(SkillInstall, AFullDiskLeavesNoPartialFolder) {
  TempDir fresh;
  RunResult failed = runOnFullDisk(fresh.path());
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("File too large"), std::string::npos) << failed.err;
  // Nothing half written stands where the skill goes, so the next run installs it without --force.
  EXPECT_EQ(namesIn(fresh.path() / ".agents/skills"), std::vector<std::string>{});
  expectCleanRerun(fresh.path());

  TempDir older;
  installOlderSkill(older.path());
  failed = runOnFullDisk(older.path());
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(namesIn(older.path() / ".agents/skills"), std::vector<std::string>{"vorn"});
  EXPECT_TRUE(fs::exists(older.path() / ".agents/skills/vorn/old.md"));
  expectCleanRerun(older.path());
}

}  // namespace
}  // namespace ferno::e2e
