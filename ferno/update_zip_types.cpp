// The file types that a zip archive's central directory records for entries made on a Unix system.
// The archive library reports every such entry that is not a folder or a link as a regular file (a
// FIFO included), so the update reads the types itself before it takes an entry as the program.
#include "ferno/update_zip_types.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/os_error.h"

namespace ferno {
namespace {

std::uint64_t le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

Status readAt(int fd, std::string& into, std::uint64_t offset, std::uint64_t size, const std::string& path) {
  into.assign(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < into.size()) {
    const ssize_t n = ::pread(fd, into.data() + got, into.size() - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(osError("read", path, errno));
    if (n == 0) return failf("read {}: truncated zip archive", path);
    got += static_cast<std::size_t>(n);
  }
  return {};
}

constexpr std::uint64_t kEndRecord = 22;          // end of central directory record, without comment
constexpr std::uint64_t kLongestComment = 65535;

}  // namespace

Result<ZipEntryTypes> zipEntryTypes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(osError("open", path, errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(osError("stat", path, errno));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  auto broken = [&] { return failf("read {}: not a zip archive", path); };
  if (size < kEndRecord) return broken();

  const std::uint64_t tailSize = std::min(size, kEndRecord + kLongestComment);
  std::string tail;
  VORN_TRY(readAt(fd, tail, size - tailSize, tailSize, path));
  std::size_t end = std::string::npos;
  for (std::size_t at = tail.size() - kEndRecord + 1; at-- > 0;) {
    if (std::memcmp(tail.data() + at, "PK\x05\x06", 4) == 0) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) return broken();
  const auto* e = reinterpret_cast<const unsigned char*>(tail.data() + end);
  std::uint64_t count = le(e + 10, 2), dirSize = le(e + 12, 4), dirOffset = le(e + 16, 4);
  if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
    // Zip64: the locator just before the end record names the larger record.
    const std::uint64_t endAt = size - tailSize + end;
    if (endAt < 20) return broken();
    std::string locator, record;
    VORN_TRY(readAt(fd, locator, endAt - 20, 20, path));
    if (std::memcmp(locator.data(), "PK\x06\x07", 4) != 0) return broken();
    const std::uint64_t recordAt = le(reinterpret_cast<const unsigned char*>(locator.data()) + 8, 8);
    if (recordAt > size || size - recordAt < 56) return broken();
    VORN_TRY(readAt(fd, record, recordAt, 56, path));
    const auto* r = reinterpret_cast<const unsigned char*>(record.data());
    if (std::memcmp(r, "PK\x06\x06", 4) != 0) return broken();
    dirSize = le(r + 40, 8);
    dirOffset = le(r + 48, 8);
  }
  if (dirOffset > size || dirSize > size - dirOffset) return broken();

  std::string dir;
  VORN_TRY(readAt(fd, dir, dirOffset, dirSize, path));
  ZipEntryTypes types;
  for (std::size_t at = 0; at + 46 <= dir.size();) {
    const auto* h = reinterpret_cast<const unsigned char*>(dir.data() + at);
    if (std::memcmp(h, "PK\x01\x02", 4) != 0) break;
    const std::size_t nameLength = le(h + 28, 2), extraLength = le(h + 30, 2), commentLength = le(h + 32, 2);
    if (dir.size() - at - 46 < nameLength) return broken();
    const unsigned system = static_cast<unsigned>(le(h + 4, 2) >> 8);
    const auto type = static_cast<unsigned>(le(h + 38, 4) >> 16) & S_IFMT;
    if (system == 3 && type != 0) {
      std::string name(dir.data() + at + 46, nameLength);
      // Of entries sharing a name, one that is not a regular file marks them all.
      auto [it, added] = types.emplace(std::move(name), type);
      if (!added && type != S_IFREG) it->second = type;
    }
    at += 46 + nameLength + extraLength + commentLength;
  }
  return types;
}

}  // namespace ferno
