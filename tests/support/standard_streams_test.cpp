// The standard streams over their descriptors: each case runs in a child process, since the streams
// are the process's own.
#include "support/standard_streams.h"

#include <csignal>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/file_read.h"

namespace ferno {
namespace {

struct ChildRun {
  std::string out;
  std::string err;
  int exitCode = -1;
};

std::string readAllFrom(int fd) {
  std::string data;
  char chunk[65536];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) data.append(chunk, static_cast<std::size_t>(n));
  return data;
}

// Runs `body` in a child with `input` on its
// standard input; `closeOutput` closes the reading end of its standard output at once.
ChildRun runChild(const std::function<int()>& body, const std::string& input = "", bool closeOutput = false) {
  int in[2], out[2], err[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  if (closeOutput) ::close(out[0]);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[1], err[0], err[1]}) ::close(fd);
    if (!closeOutput) ::close(out[0]);
    std::signal(SIGPIPE, SIG_IGN);
    const int code = body();
    standardOutput().flush();
    ::_exit(code);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The input is small enough for the pipe, or the child reads it while we wait.
  const pid_t writer = input.size() > 0 ? ::fork() : -1;
  if (writer == 0) {
    for (std::size_t done = 0; done < input.size();) {
      const ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
      if (n <= 0) ::_exit(1);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(in[1]);
  ChildRun run;
  if (!closeOutput) run.out = readAllFrom(out[0]);
  run.err = readAllFrom(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (writer > 0) ::waitpid(writer, nullptr, 0);
  if (!closeOutput) ::close(out[0]);
  ::close(err[0]);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(StandardStreams, SmallAndLargeWritesArriveWholeAndInOrder) {
  const std::string large(200 * 1024, 'x');
  const std::string almostFull(64 * 1024 - 3, 'y');
  ChildRun run = runChild([&] {
    OutStream& out = standardOutput();
    out << "a" << 42 << '\n';
    out.write(large);
    out << "b";
    out << almostFull << "cdef";  // crosses the buffer's end
    for (int i = 0; i < 70000; ++i) out.put('z');
    return out.flush() ? 0 : 1;
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "a42\n" + large + "b" + almostFull + "cdef" + std::string(70000, 'z'));
}

TEST(StandardStreams, ErrorStreamWritesAtOnceAndKeepsItsPlaceBetweenOutputs) {
  // The child ends without flushing anything: what reached standard error was written already.
  ChildRun run = runChild([] {
    standardError() << "warning: " << 1 << '\n';
    standardError() << "second\n";
    ::_exit(7);
    return 0;
  });
  EXPECT_EQ(run.exitCode, 7);
  EXPECT_EQ(run.err, "warning: 1\nsecond\n");
  EXPECT_EQ(run.out, "");
}

TEST(StandardStreams, InputIsReadWholeByLinesAndByBlocks) {
  std::string input = "first line\nsecond\n";
  for (int i = 0; i < 30000; ++i) input += "block " + std::to_string(i) + "\n";
  ChildRun run = runChild(
      [] {
        auto line1 = readLineLimited(standardInput(), "standard input", 100);
        auto line2 = readLineLimited(standardInput(), "standard input", 100);
        auto rest = readStreamLimited(standardInput(), "standard input", std::size_t{1} << 20);
        if (!line1 || !line2 || !rest) return 1;
        standardOutput() << *line1 << '|' << *line2 << '|' << rest->size() << '|' << rest->substr(rest->size() - 12);
        return 0;
      },
      input);
  const std::string rest = input.substr(std::string("first line\nsecond\n").size());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "first line\n|second\n|" + std::to_string(rest.size()) + "|" + rest.substr(rest.size() - 12));
}

TEST(StandardStreams, FailedReadIsAnErrorNotTheEnd) {
  const ChildRun run = runChild([] {
    // Reading a folder fails (EISDIR): that is an error, not the end of the input.
    const int folder = ::open("/", O_RDONLY | O_DIRECTORY);
    if (folder < 0 || ::dup2(folder, STDIN_FILENO) < 0) return 9;
    char c = 0;
    const std::ptrdiff_t got = standardInput().read(&c, 1);
    return got < 0 ? 3 : (got == 0 ? 4 : 0);
  });
  EXPECT_EQ(run.exitCode, 3);
}

TEST(StandardStreams, RefusedWriteFailsTheStreamForGood) {
  const ChildRun small = runChild(
      [] {
        OutStream& out = standardOutput();
        out << "nobody reads this";
        if (out.flush() || out.good()) return 0;
        return out << "more", out.good() ? 0 : 3;
      },
      "", /*closeOutput=*/true);
  EXPECT_EQ(small.exitCode, 3);
  const ChildRun large = runChild(
      [] {
        standardOutput().write(std::string(256 * 1024, 'q'));
        return standardOutput().good() ? 0 : 3;
      },
      "", /*closeOutput=*/true);
  EXPECT_EQ(large.exitCode, 3);
}

TEST(StandardStreams, ErrorComesAfterTheOutputWrittenBeforeIt) {
  // Both descriptors lead to one pipe, as with 2>&1 or on a terminal.
  ChildRun run = runChild([] {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    standardOutput() << "partial output ";
    standardError() << "Error: failed\n";
    standardOutput() << "after\n";
    return 0;
  });
  EXPECT_EQ(run.err, "partial output Error: failed\nafter\n");
}

// A stream would print these as 1/0, in some float format or quoted; each call site says how.
template <class T>
concept Writable = requires(OutStream& out, const T& value) { out << value; };
static_assert(!Writable<bool> && !Writable<double> && !Writable<wchar_t> && !Writable<std::filesystem::path>);
static_assert(Writable<char> && Writable<const char*> && Writable<std::string> && Writable<std::string_view> &&
              Writable<unsigned> && Writable<std::int64_t>);

TEST(OutStream, WritesIntegersOfEveryWidthInDecimal) {
  StringOutStream out;
  out << std::int64_t{-9223372036854775807 - 1} << ' ' << std::uint64_t{18446744073709551615u} << ' '
      << short{-7} << ' ' << 0u << ' ' << std::size_t{65536};
  EXPECT_EQ(out.str(), "-9223372036854775808 18446744073709551615 -7 0 65536");
}

}  // namespace
}  // namespace ferno
