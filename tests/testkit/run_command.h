#pragma once
// Runs built programs the way tests need them: to the end with captured output (runCommand), or
// left running in the background while the test talks to it (BackgroundProcess).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ferno::testkit {

struct RunOptions {
  std::map<std::string, std::optional<std::string>> env;  // overrides; nullopt unsets the variable
  std::string stdinText;
  std::filesystem::path workingDir;  // empty: the test's own
  int timeoutSeconds = 120;          // a hung command is killed and reported, never waited on forever
};

struct RunResult {
  int exitCode = -1;  // -1 when the command did not exit normally
  int signal = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs `program` with `args` and waits for it; throws when it cannot be started.
RunResult runCommand(const std::string& program, const std::vector<std::string>& args, const RunOptions& options = {});

// A program started in the background with the test's environment: standard input is empty,
// standard output is read by the test, standard error goes to the test's. Stopped (SIGTERM, then
// SIGKILL after ten seconds) when destroyed.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::string& program, const std::vector<std::string>& args);  // throws when it cannot start
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The next line of its standard output, without the line break; throws when none comes within
  // `limit` or the output ends first.
  std::string readLine(std::chrono::milliseconds limit);
  void stop();

 private:
  std::string program_;
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
};

}  // namespace ferno::testkit
