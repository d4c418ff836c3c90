// What the update accepts before it replaces anything, and the cleanup of what interrupted runs
// left: a payload must be an executable for the machine this program runs on, an archive entry must
// be a regular file, and stale temporary files of earlier runs go.
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "ferno/update_checks.h"
#include "support/os_error.h"

namespace ferno {
namespace {

// The ELF identity of this build: word size, byte order and processor.
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr int kMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr int kMachine = EM_S390;
#else
#error "the update needs this processor's ELF machine number"
#endif

// A temporary file of an earlier run is taken for a leftover once it has not changed for this long:
// a run writes its files within seconds (every exchange has a 30 s limit), so a file this old
// belongs to no run still going.
constexpr std::time_t kLeftoverAgeSeconds = 10 * 60;

std::uint16_t read16(const unsigned char* p) {
  return kData == ELFDATA2LSB ? static_cast<std::uint16_t>(p[0] | p[1] << 8) : static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace

Status checkExecutableForThisMachine(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(osError("open", path, errno));
  // e_ident (16 bytes), e_type and e_machine (2 each) lie at the same place in both classes.
  unsigned char head[20] = {};
  std::size_t got = 0;
  while (got < sizeof head) {
    const ssize_t n = ::read(fd, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got < sizeof head || std::memcmp(head, ELFMAG, SELFMAG) != 0) return fail("not an ELF executable");
  if (head[EI_CLASS] != kClass) return fail("an ELF file for another word size");
  if (head[EI_DATA] != kData) return fail("an ELF file for another byte order");
  const std::uint16_t type = read16(head + 16);
  if (type != ET_EXEC && type != ET_DYN) return fail("an ELF file that is not an executable");
  if (read16(head + 18) != kMachine) return fail("an ELF file for another processor");
  return {};
}

void removeUpdateLeftovers(const std::filesystem::path& dir, std::string_view prefix) {
  std::error_code ec;
  const std::time_t now = std::time(nullptr);
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
    struct stat st {};
    // Only plain files of this user that no run has touched for a while; links are never followed.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (now - st.st_mtime < kLeftoverAgeSeconds) continue;
    ::unlink(it->path().c_str());
  }
}

}  // namespace ferno
