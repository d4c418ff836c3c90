/*
 * Starts child programs with posix_spawn and talks to them over pipes. runCommand feeds the input
 * and drains both outputs in one poll loop until the outputs close or the time limit passes, then
 * collects the exit status. BackgroundProcess leaves its child running, hands out its standard
 * output line by line and ends it in stop, which the destructor also calls. Both start their child
 * through spawn, and failures are thrown by failWith.
 */
#include "tests/testkit/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace ferno::testkit {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void failWith(const std::string& message) { throw std::runtime_error(message); }

// Writing to a command that has already exited must fail with EPIPE, not end the test process.
void ignoreSigpipe() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

// The test's own environment is the base. An override with a value replaces or adds the variable,
// even when the value is empty, and one without a value removes it.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::optional<std::string>>& overrides) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    size_t eq = text.find('=');
    if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const auto& [name, value] : overrides) {
    if (value) {
      merged[name] = *value;
    } else {
      merged.erase(name);
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : merged) out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into the strings' own buffers, so `texts` must outlive them and stay
// unchanged. The closing nullptr marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe makePipe() {
  int fds[2];
  // Close-on-exec keeps the pipe ends out of the started programs; the dup2 copies on descriptors
  // 0 to 2 do not carry the flag. Otherwise a child would hold the write end of its own input and
  // never see it end.
  if (pipe2(fds, O_CLOEXEC) != 0) failWith(std::string("pipe: ") + std::strerror(errno));
  return {fds[0], fds[1]};
}

// Resetting to -1 makes a second call harmless, so callers can close without tracking what is
// still open.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Child {
  pid_t pid = -1;
  int in = -1;   // write end of the child's standard input, or -1
  int out = -1;  // read end of its standard output
  int err = -1;  // read end of its standard error, or -1 when inherited
};

// The caller takes over the returned descriptors and has to wait for the pid. `env` is a copy
// because the pointer array needs mutable strings.
Child spawn(const std::string& program, const std::vector<std::string>& args, std::vector<std::string> env,
            const std::filesystem::path& workingDir, bool captureIn, bool captureErr) {
  if (program.empty()) failWith("no program to run");
  Pipe in = captureIn ? makePipe() : Pipe{};
  Pipe out = makePipe();
  Pipe err = captureErr ? makePipe() : Pipe{};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (captureIn) {
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  if (captureErr) posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  auto argvPointers = pointers(argv);
  auto envPointers = pointers(env);
  Child child;
  // posix_spawn returns the error number itself, so the message below uses rc and not errno.
  int rc = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copies of the child's ends: while it held out.write, reading out.read
  // would not reach the end of the output. Pipes that were not requested hold -1 and are skipped.
  closeFd(in.read);
  closeFd(out.write);
  closeFd(err.write);
  if (rc != 0) {
    closeFd(in.write);
    closeFd(out.read);
    closeFd(err.read);
    failWith("cannot start " + program + ": " + std::strerror(rc));
  }
  child.in = in.write;
  child.out = out.read;
  child.err = err.read;
  return child;
}

}  // namespace

RunResult runCommand(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
  ignoreSigpipe();
  Child child = spawn(program, args, mergedEnvironment(options.env), options.workingDir, true, true);
  RunResult result;
  size_t written = 0;
  if (options.stdinText.empty()) {
    // Without input text, closing the pipe at once lets the command see the end of its input.
    closeFd(child.in);
  } else {
    // Never block on a full input pipe while the command waits for us to drain its output.
    ::fcntl(child.in, F_SETFL, ::fcntl(child.in, F_GETFL) | O_NONBLOCK);
  }
  auto deadline = Clock::now() + std::chrono::seconds(options.timeoutSeconds);

  // The end of both outputs finishes the loop, not the exit of the command, so output still in the
  // pipes is collected.
  while (child.out >= 0 || child.err >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      ::kill(child.pid, SIGKILL);
      result.timedOut = true;
      break;
    }
    std::vector<pollfd> watched;
    if (child.out >= 0) watched.push_back({child.out, POLLIN, 0});
    if (child.err >= 0) watched.push_back({child.err, POLLIN, 0});
    if (child.in >= 0) watched.push_back({child.in, POLLOUT, 0});
    int ready = ::poll(watched.data(), watched.size(), static_cast<int>(left));
    // After EINTR the revents fields are still 0, so the loop below skips every entry and the next
    // round recomputes the time left.
    if (ready < 0 && errno != EINTR) failWith(std::string("poll: ") + std::strerror(errno));
    for (const auto& entry : watched) {
      if (entry.revents == 0) continue;
      if (entry.fd == child.in) {
        ssize_t n = ::write(child.in, options.stdinText.data() + written, options.stdinText.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        // Closing after the last byte signals the end of the input. An error such as EPIPE also
        // just stops the feeding, since a command may exit without reading everything.
        if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == options.stdinText.size()) closeFd(child.in);
        continue;
      }
      char buffer[65536];
      ssize_t n = ::read(entry.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // A hang-up also sets revents, so a closed pipe arrives here as a read of 0 bytes.
      if (n <= 0) {
        closeFd(entry.fd == child.out ? child.out : child.err);
        continue;
      }
      (entry.fd == child.out ? result.out : result.err).append(buffer, static_cast<size_t>(n));
    }
  }
  closeFd(child.in);
  closeFd(child.out);
  closeFd(child.err);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A status is either an exit or a signal, so at most one of the two fields is set here.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// The child reads from /dev/null and shares the test's standard error; only its standard output is
// piped.
BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args)
    : program_(program) {
  Child child = spawn(program, args, mergedEnvironment({}), {}, false, false);
  pid_ = child.pid;
  stdoutFd_ = child.out;
}

BackgroundProcess::~BackgroundProcess() { stop(); }

std::string BackgroundProcess::readLine(std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  std::string line;
  char c = 0;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) failWith(program_ + " wrote no line in time (output so far: \"" + line + "\")");
    pollfd entry{stdoutFd_, POLLIN, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    // Reading one byte at a time leaves everything after the line break in the pipe for the next
    // call.
    ssize_t got = ::read(stdoutFd_, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) failWith(program_ + " ended its output before a whole line (output so far: \"" + line + "\")");
    if (c == '\n') return line;
    line.push_back(c);
  }
}

// SIGTERM gives the child up to 10 seconds to end, checked every 5 ms, before SIGKILL. Resetting
// pid_ lets the destructor call this again after an explicit stop without signalling a reused pid.
void BackgroundProcess::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
  }
  closeFd(stdoutFd_);
}

}  // namespace ferno::testkit
