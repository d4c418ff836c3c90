// Ctrl-C at a line prompt: the real program waits for an answer on a pipe that stays open, gets an
// interrupt from outside, and ends at once with "interrupted" instead of waiting on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "tests/e2e/harness.h"
#include "tests/testkit/temp_dir.h"

namespace ferno::e2e {
namespace {

// Reads what the child writes on `fd` until `want` appears or `limit` passes.
bool readUntil(int fd, std::string& seen, const std::string& want, std::chrono::milliseconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (seen.find(want) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return seen.find(want) != std::string::npos;
    seen.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// Waits for the child; a child still running after `limit` is killed and reported as hanging.
bool waitEnded(pid_t child, int& status, std::chrono::milliseconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < giveUp) {
    if (::waitpid(child, &status, WNOHANG) == child) return true;
    ::usleep(10000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

TEST(Interrupt, EndsTheHostnamePrompt) {
  ASSERT_FALSE(vornPath().empty());
  testkit::TempDir config, home;
  int input[2], errors[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(errors), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDOUT_FILENO);
    ::close(input[1]);
    ::close(errors[0]);
    ::setenv("VORN_CONFIG_DIR", config.path().c_str(), 1);
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("VORN_HOST");
    const std::string program = vornPath();
    ::execl(program.c_str(), program.c_str(), "auth", "login", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(errors[1]);
  std::string seen;
  const bool prompted = readUntil(errors[0], seen, "? Hostname: ", std::chrono::seconds(30));
  ::kill(child, SIGINT);
  int status = 0;
  const bool ended = waitEnded(child, status, std::chrono::seconds(20));
  readUntil(errors[0], seen, "interrupted", std::chrono::seconds(5));
  ::close(input[1]);
  ::close(errors[0]);
  ASSERT_TRUE(prompted) << seen;
  ASSERT_TRUE(ended) << "still waiting for an answer after the interrupt: " << seen;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(seen.find("interrupted"), std::string::npos) << seen;
}

}  // namespace
}  // namespace ferno::e2e
