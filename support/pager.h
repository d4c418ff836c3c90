#pragma once
// A pager for long output on a person's terminal, started the way git starts one: the user's
// command line runs through /bin/sh, reading what the program writes to its standard output.
#include <memory>
#include <optional>
#include <string>
#include <signal.h>
#include <sys/types.h>

#include "support/out_stream.h"

namespace ferno {

// The pager command line: VORN_PAGER if set, else PAGER if set, else "less -FRX". nullopt when the
// chosen value is empty or "cat" (paging off).
std::optional<std::string> pagerCommand();

// While it lives, descriptor 1 leads into the pager; SIGPIPE is ignored, so a pager that quits
// early makes writes fail (EPIPE) instead of ending the process.
class Pager {
 public:
  // Flushes `out` (which writes to descriptor 1) and starts `command` reading from a pipe put on
  // descriptor 1. nullptr when it cannot be started (no /bin/sh, or the command's program is not
  // found): the output then goes to the terminal directly. LESS and LV get git's defaults ("FRX",
  // "-c") when unset.
  static std::unique_ptr<Pager> start(const std::string& command, OutStream& out);

  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;
  // finish().
  ~Pager();

  // Flushes the stream, puts descriptor 1 back, waits for the pager to end and restores SIGPIPE.
  // Idempotent.
  void finish();

 private:
  Pager(OutStream& out, pid_t pid, int savedStdout);

  OutStream& out_;
  pid_t pid_;
  int savedStdout_;
  bool finished_ = false;
  struct sigaction oldPipe_ {};
};

}  // namespace ferno
