/*
 * These tests run small shell commands through both ways of starting a program. The runCommand
 * tests check a finished RunResult: streams, exit code, signal and the error for a missing
 * program. The BackgroundProcess tests read lines from a live child, so they depend on the order
 * in which it writes.
 */
#include "tests/testkit/run_command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/testkit/temp_dir.h"

namespace ferno::testkit {
namespace {

using namespace std::chrono_literals;

TEST(RunCommandTest, CapturesOutputsStatusAndFeedsStandardInput) {
  RunOptions options;
  // `${HOME-unset}` prints "unset" only for a missing variable, not for an empty one, so this
  // proves that nullopt removes HOME.
  options.env = {{"GREETING", "hi"}, {"HOME", std::nullopt}};
  options.stdinText = "from stdin";
  RunResult result = runCommand("/bin/sh",
                                {"-c", R"sh(printf '%s|%s|%s' "$GREETING" "${HOME-unset}" "$(cat)"; echo oops >&2; exit 3)sh"},
                                options);
  EXPECT_EQ(result.out, "hi|unset|from stdin");
  EXPECT_EQ(result.err, "oops\n");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_FALSE(result.timedOut);
}

TEST(RunCommandTest, RunsInTheGivenFolderAndReportsSignals) {
  TempDir dir;
  RunOptions options;
  options.workingDir = dir.path();
  // `pwd -P` prints the path with symbolic links resolved, hence the canonical() below. The shell
  // then signals itself through `$$`.
  RunResult result = runCommand("/bin/sh", {"-c", "pwd -P; kill -TERM $$"}, options);
  EXPECT_EQ(result.out, std::filesystem::canonical(dir.path()).string() + "\n");
  EXPECT_EQ(result.exitCode, -1);
  EXPECT_EQ(result.signal, SIGTERM);
}

TEST(RunCommandTest, LargeInputAndOutputDoNotDeadlock) {
  RunOptions options;
  // One mebibyte is more than a pipe normally holds, and cat writes while it still reads: feeding
  // all input before draining output would block both sides.
  options.stdinText = std::string(1 << 20, 'x');
  RunResult result = runCommand("/bin/cat", {}, options);
  EXPECT_EQ(result.out.size(), options.stdinText.size());
  EXPECT_EQ(result.exitCode, 0);
}

TEST(RunCommandTest, MissingProgramIsReported) {
  EXPECT_THROW(runCommand("/nonexistent/program", {}), std::runtime_error);
}

TEST(BackgroundProcessTest, ReadsLinesWhileItRunsAndStopsIt) {
  // `exec` puts sleep in the shell's place, so the signal reaches it directly.
  BackgroundProcess process("/bin/sh", {"-c", "echo first; printf 'second\\npart'; exec sleep 600"});
  EXPECT_EQ(process.readLine(30s), "first");
  EXPECT_EQ(process.readLine(30s), "second");
  EXPECT_THROW(process.readLine(50ms), std::runtime_error);  // "part" never ends its line
  process.stop();  // SIGTERM ends the sleep; a hang here would be the fault
}

TEST(BackgroundProcessTest, OutputEndingBeforeALineIsReported) {
  BackgroundProcess process("/bin/sh", {"-c", "printf half"});
  try {
    process.readLine(30s);
    FAIL() << "no line was written";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"half\""), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace ferno::testkit
