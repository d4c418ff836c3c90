#include "support/file_read.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/in_stream.h"
#include "support/interrupt.h"
#include "support/os_error.h"

namespace ferno {
namespace {

std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

Error tooLarge(const std::string& path, std::size_t maxBytes, std::string_view what = "file") {
  return errorf("read {}: {} is larger than {}", path, what, sizeText(maxBytes));
}

// Reads from `fd` (which it closes) until the end, or fails once more than `maxBytes` arrived. With
// `waitInSlices` (a non-blocking pipe or device) each wait for more input is made in short slices that
// end with "interrupted" at the first Ctrl-C.
Result<std::string> readOpenFile(int fd, const std::string& path, std::size_t maxBytes, bool waitInSlices = false) {
  std::string data;
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  if (sized) {
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
      ::close(fd);
      return fail(tooLarge(path, maxBytes));
    }
    // One byte more, so that the read that finds the end needs no larger string.
    data.reserve(static_cast<std::size_t>(st.st_size) + 1);
  }
  // Read straight into the string: no second copy, and no large buffer on the stack.
  constexpr std::size_t kChunk = 65536;
  for (;;) {
    std::size_t room = data.capacity() - data.size();
    if (room == 0 || (!sized && room < kChunk)) room = std::max(kChunk, data.size());
    // One byte past the limit is enough to know the file is too large.
    const std::size_t left = maxBytes - data.size();
    const std::size_t want = left < room ? left + 1 : room;
    const std::size_t had = data.size();
    if (waitInSlices) {
      if (auto ready = waitForInput(fd); !ready) {
        ::close(fd);
        return fail(ready.error());
      }
    }
    ssize_t n = 0;
    int code = 0;
    data.resize_and_overwrite(had + want, [&](char* bytes, std::size_t) {
      n = ::read(fd, bytes + had, want);
      code = errno;
      return had + (n > 0 ? static_cast<std::size_t>(n) : 0);
    });
    if (n < 0) {
      if (code == EINTR || (waitInSlices && (code == EAGAIN || code == EWOULDBLOCK))) continue;
      ::close(fd);
      return fail(osError("read", path, code));
    }
    if (n == 0) break;
    if (data.size() > maxBytes) {
      ::close(fd);
      return fail(tooLarge(path, maxBytes));
    }
  }
  ::close(fd);
  return data;
}

}  // namespace

Result<std::string> readFileLimited(const std::string& path, std::size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(osError("open", path, errno));
  return readOpenFile(fd, path, maxBytes);
}

Result<std::string> readFileOrPipeLimited(const std::string& path, std::size_t maxBytes) {
  // Opening a FIFO for reading would wait for its writer where no interrupt is looked for.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(osError("open", path, errno));
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode)))
    return readOpenFile(fd, path, maxBytes, true);
  // A regular file (or anything else) is read as readFileLimited reads it.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return readOpenFile(fd, path, maxBytes);
}

Result<std::optional<std::string>> readFileIfExists(const std::string& path, std::size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return fail(osError("open", path, errno));
  }
  VORN_ASSIGN_OR_RETURN(std::string data, readOpenFile(fd, path, maxBytes));
  return std::optional<std::string>(std::move(data));
}

Result<std::string> readRegularFileLimited(const std::string& path, std::size_t maxBytes) {
  auto notRegular = [&] { return fail(errorf("read {}: not a regular file", path)); };
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return fail(osError("open", path, errno));
  if (!S_ISREG(st.st_mode)) return notRegular();
  // The name may have changed since: no link is followed and no open waits, and what was opened is
  // checked again.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? notRegular() : fail(osError("open", path, errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return notRegular();
  }
  return readOpenFile(fd, path, maxBytes);
}

Result<std::string> readStreamLimited(InStream& in, std::string_view name, std::size_t maxBytes) {
  std::string data;
  char buf[65536];
  for (;;) {
    // One byte past the limit is enough to know the input is too large.
    const std::size_t left = maxBytes - data.size();
    const std::size_t room = left < sizeof buf ? left + 1 : sizeof buf;
    const std::ptrdiff_t got = in.read(buf, room);
    if (got < 0) return failf("read {}: input/output error", name);
    if (got == 0) return data;
    const auto n = static_cast<std::size_t>(got);
    if (n > left) return fail(tooLarge(std::string(name), maxBytes, "input"));
    data.append(buf, n);
  }
}

Result<std::string> readLineLimited(InStream& in, std::string_view name, std::size_t maxBytes) {
  std::string line;
  const int fd = in.descriptor();
  for (;;) {
    // A descriptor is waited on in short slices, so that Ctrl-C ends a prompt at once.
    if (fd >= 0) VORN_TRY(waitForInput(fd));
    char c = 0;
    const std::ptrdiff_t got = in.read(&c, 1);
    if (got == 0) return line;
    if (got < 0) return failf("read {}: input/output error", name);
    if (line.size() == maxBytes) return fail(tooLarge(std::string(name), maxBytes, "line"));
    line.push_back(c);
    if (c == '\n') return line;
  }
}

}  // namespace ferno
