/*
 * Opens a pseudo-terminal and a pipe, forks, and in the child puts one on standard output and the
 * other on standard error before executing vorn. The parent drains both through one poll loop, so
 * that neither can fill up and block the child while the other is being read. It then reaps the
 * child for its exit code. Received bytes are appended, so the caller's strings should start
 * empty.
 */
#include "tests/e2e/terminal_run.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace ferno::e2e {

int runWithTerminal(const std::vector<std::string>& args, const RunOptions& options, TerminalSide side,
                    std::string& piped, std::string& terminal) {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  termios mode{};
  if (::tcgetattr(slave, &mode) == 0) {
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave, TCSANOW, &mode);
  }
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  std::string program = vornPath();
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  // The other stream is 3 - terminalFd: 1 gives 2, and 2 gives 1.
  const int terminalFd = side == TerminalSide::Stdout ? 1 : 2;

  pid_t pid = ::fork();
  if (pid == 0) {
    int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, 0);
    ::dup2(pipeFds[1], 3 - terminalFd);
    ::dup2(slave, terminalFd);
    ::close(master);
    ::close(pipeFds[0]);
    for (const auto& [name, value] : options.env) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) ::_exit(126);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(program.c_str(), raw.data());
    ::_exit(127);
  }
  ::close(slave);
  ::close(pipeFds[1]);
  // The parent has closed its own slave and write end by now; with either still open, the matching
  // read would never report the end.
  int fds[2] = {pipeFds[0], master};
  std::string* sinks[2] = {&piped, &terminal};
  while (fds[0] >= 0 || fds[1] >= 0) {
    std::vector<pollfd> watched;
    for (int fd : fds)
      if (fd >= 0) watched.push_back({fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), 60000) <= 0) break;  // a hung child fails the caller's checks
    for (const auto& w : watched) {
      if (w.revents == 0) continue;
      const int i = w.fd == fds[0] ? 0 : 1;
      char buffer[4096];
      ssize_t n = ::read(w.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {  // EOF on the pipe; EIO on the terminal once the child has closed it
        ::close(fds[i]);
        // -1 takes the descriptor out of the next poll, ends the loop once both are done, and
        // prevents a second close below.
        fds[i] = -1;
        continue;
      }
      sinks[i]->append(buffer, static_cast<size_t>(n));
    }
  }
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ferno::e2e
