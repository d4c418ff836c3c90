// Hidden entry on a real terminal: a pseudo-terminal whose far side the test types into.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <csignal>
#include <chrono>
#include <sstream>
#include <thread>

#include "auth/secret_input.h"
#include "support/in_stream.h"
#include "support/interrupt.h"
#include "support/out_stream.h"

namespace ferno::auth {
namespace {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) master_ = slave_ = -1;
  }
  ~PseudoTerminal() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  bool ok() const { return master_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  termios mode() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }
  // Waits (bounded) until the reader has switched line editing off, so that the typed bytes reach
  // it unprocessed.
  bool waitForRawMode() const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
      if ((mode().c_lflag & ICANON) == 0) return true;
      std::this_thread::yield();
    }
    return false;
  }
  void type(const std::string& bytes) const { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

 private:
  int master_ = -1;
  int slave_ = -1;
};

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// What a reader produced on the terminal, and what the terminal echoed back while it read.
struct Typed {
  Result<std::string> result = fail("not run");
  termios before{};
  termios after{};
};

Typed typeAtHiddenPrompt(const std::string& keys) {
  PseudoTerminal pty;
  Typed t;
  if (!pty.ok()) return t;
  t.before = pty.mode();
  std::thread reader([&] { t.result = readPasswordRobust(pty.slave()); });
  // Without raw mode the typed keys would be edited by the terminal; end the entry instead.
  if (pty.waitForRawMode()) pty.type(keys);
  else pty.type("\n\x04");
  reader.join();
  t.after = pty.mode();
  return t;
}

struct KeyCase {
  const char* name;
  std::string keys;
  std::string want;  // empty with wantError set: the error text
  std::string wantError;
};

class HiddenEntryTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HiddenEntryTest, BytesAreHandledAndModeRestored) {
  const auto& c = GetParam();
  Typed t = typeAtHiddenPrompt(c.keys);
  if (c.wantError.empty()) {
    ASSERT_TRUE(t.result) << t.result.error().text();
    EXPECT_EQ(*t.result, c.want);
  } else {
    ASSERT_FALSE(t.result);
    EXPECT_EQ(t.result.error().text(), c.wantError);
  }
  EXPECT_TRUE(sameMode(t.before, t.after)) << "terminal mode not restored";
  EXPECT_NE(t.after.c_lflag & ICANON, 0u);
  EXPECT_NE(t.after.c_lflag & ECHO, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HiddenEntryTest,
    ::testing::Values(KeyCase{"DeleteKey", "ab\x7f" "c\r", "ac", ""},
                      KeyCase{"BackspaceKey", "ab\x08" "c\n", "ac", ""},
                      KeyCase{"BackspaceOnEmpty", "\x7f\x7fz\r", "z", ""},
                      KeyCase{"Trimmed", "  pw d \r", "pw d", ""},
                      KeyCase{"StopsAtFirstEnter", "one\rtwo\r", "one", ""},
                      KeyCase{"CtrlC", "se\x03" "cret\r", "", "interrupted"},
                      KeyCase{"CtrlD", "\x04", "", "interrupted"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HiddenEntry, NothingIsEchoed) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  Result<std::string> result = fail("not run");
  std::thread reader([&] { result = readPasswordRobust(pty.slave()); });
  ASSERT_TRUE(pty.waitForRawMode());
  pty.type("secret\r");
  reader.join();
  ASSERT_TRUE(result);
  // Whatever the terminal shows would be readable from the master side; nothing must be there.
  ::fcntl(pty.master(), F_SETFL, O_NONBLOCK);
  char buf[64];
  EXPECT_LE(::read(pty.master(), buf, sizeof buf), 0);
}

TEST(HiddenEntry, TokenPromptOnTheTerminal) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  ferno::StringInStream unused;
  ferno::StringOutStream prompts;
  Result<std::string> token = fail("not run");
  std::thread reader([&] { token = readToken(PromptIO{unused, prompts, pty.slave()}, false); });
  ASSERT_TRUE(pty.waitForRawMode());
  pty.type("tok\r");
  reader.join();
  ASSERT_TRUE(token);
  EXPECT_EQ(*token, "tok");
  EXPECT_EQ(prompts.str(), "? Paste your authentication token: \n");
}

// A signal from outside while the entry waits: a child process reads, the test signals it once
// the terminal is in raw mode. An interrupt ends the entry with "interrupted"; a termination or
// hang-up still ends the process, but with the terminal as it was.
struct SignalCase {
  const char* name;
  int signal;
  bool interruptible;  // the program's interrupt handler is installed
};

class HiddenEntrySignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(HiddenEntrySignalTest, TerminalModeComesBack) {
  const auto& c = GetParam();
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.mode();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (c.interruptible) installInterruptHandler(nullptr);
    auto result = readPasswordRobust(pty.slave());
    ::_exit(!result && result.error().text() == "interrupted" ? 0 : 1);
  }
  ASSERT_TRUE(pty.waitForRawMode());
  ::kill(child, c.signal);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (c.interruptible) {
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the entry did not end with \"interrupted\"";
  } else {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal);
  }
  EXPECT_TRUE(sameMode(before, pty.mode())) << "terminal mode not restored";
}

INSTANTIATE_TEST_SUITE_P(Signals, HiddenEntrySignalTest,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, true},
                                           SignalCase{"InterruptWithoutHandler", SIGINT, false},
                                           SignalCase{"Terminate", SIGTERM, false},
                                           SignalCase{"HangUp", SIGHUP, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HiddenEntry, NotATerminalFallsBackAndFails) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "x\n", 2), 2);
  auto result = readPasswordRobust(fds[0]);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_FALSE(result);
}

}  // namespace
}  // namespace ferno::auth
