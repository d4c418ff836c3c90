/*
 * Picks the pager command and runs it under /bin/sh with this process's descriptor 1 feeding its
 * standard input. Pager::start makes a pipe, spawns the shell on the read end, then moves the
 * write end onto descriptor 1 and keeps the former descriptor as a duplicate for finish() to put
 * back. When start returns null, descriptor 1 is as it was. Descriptor 1 and the SIGPIPE action
 * belong to the whole process, so both stay changed until finish() runs.
 */
#include "support/pager.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "support/env.h"

extern char** environ;

namespace ferno {
namespace {

constexpr std::string_view kShellSpecial = "|&;<>()$`\\\"' \t\n*?[#~=%";

// Whether the program of a plain command line (its first word, when the line is nothing but words)
// can be found; a line with shell syntax is left to the shell.
bool programFound(std::string_view command) {
  const std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  std::size_t end = command.find_first_of(" \t", start);
  if (end == std::string_view::npos) end = command.size();
  const std::string_view rest = command.substr(end);
  const std::string program(command.substr(start, end - start));
  // A first word such as "FOO=1" is an assignment for the shell, not a program to look up.
  if (program.find_first_of(kShellSpecial) != std::string::npos) return true;
  // Blanks and "=" are missing from this set because they are ordinary in arguments: "less
  // --tabs=4" still has its program looked up.
  if (rest.find_first_of("|&;<>()$`\\\"'\n*?[#~%") != std::string_view::npos) return true;
  auto executable = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string::npos) return executable(program);
  const std::string path = envValue("PATH");
  std::size_t from = 0;
  // The bound is inclusive so that an empty last entry is visited too: "/bin:" tries "/bin" and
  // then ".".
  while (from <= path.size()) {
    std::size_t to = path.find(':', from);
    if (to == std::string::npos) to = path.size();
    const std::string dir = to == from ? "." : path.substr(from, to - from);
    if (executable(dir + "/" + program)) return true;
    from = to + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> pagerCommand() {
  std::optional<std::string> chosen = envLookup("VORN_PAGER");
  // Only an unset variable falls through; an empty VORN_PAGER turns paging off even when PAGER is
  // set.
  if (!chosen) chosen = envLookup("PAGER");
  if (!chosen) return "less -FRX";
  if (chosen->empty() || *chosen == "cat") return std::nullopt;
  return chosen;
}

Pager::Pager(OutStream& out, pid_t pid, int savedStdout)
    : out_(out), pid_(pid), savedStdout_(savedStdout) {}

std::unique_ptr<Pager> Pager::start(const std::string& command, OutStream& out) {
  if (!programFound(command)) return nullptr;
  out.flush();
  int fds[2];
  // Without O_CLOEXEC the pager would inherit the write end and never see the end of its input.
  if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  if (!envLookup("LESS")) env.emplace_back("LESS=FRX");
  if (!envLookup("LV")) env.emplace_back("LV=-c");
  std::vector<char*> envp;
  // Pointers are taken only after the last addition, since a growing vector moves its strings.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Ignored signals stay ignored across exec; the pager gets the usual ones.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::string shell = "sh", dashC = "-c", line = command;
  char* argv[] = {shell.data(), dashC.data(), line.data(), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return nullptr;
  }
  const int saved = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (saved < 0 || ::dup2(fds[1], 1) < 0) {
    ::close(fds[1]);
    if (saved >= 0) ::close(saved);
    // The write end is closed by now, so the pager sees the end of its input and this wait can
    // finish.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
  }
  ::close(fds[1]);
  // Descriptor 1 is now this process's only write end, so replacing it in finish() is enough to
  // close the pipe.
  std::unique_ptr<Pager> pager(new Pager(out, pid, saved));
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &pager->oldPipe_);
  return pager;
}

Pager::~Pager() { finish(); }

void Pager::finish() {
  // A second pass would close a descriptor number that may since have been reused.
  if (finished_) return;
  finished_ = true;
  // Must come before descriptor 1 is put back, or the buffered tail would miss the pager.
  out_.flush();
  // Putting the terminal back on descriptor 1 closes the pipe: the pager sees the end of the text.
  ::dup2(savedStdout_, 1);
  ::close(savedStdout_);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  ::sigaction(SIGPIPE, &oldPipe_, nullptr);
}

}  // namespace ferno
