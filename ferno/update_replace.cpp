// Swapping the executable: the new one is written beside the old one and renamed over it, so the
// program on disk is always either the old or the new one, never a part.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ferno/update_replace.h"
#include "ferno/update_checks.h"
#include "support/temp_file.h"

namespace ferno {
namespace {

Result<std::string> runningExecutablePath() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no null character and cuts a long path without an error. A result that fills the
  // whole buffer may therefore be cut off and is refused.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return fail("cannot find executable path");
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

Status copyInto(const std::string& sourcePath, TempFile& target) {
  int fd = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(osError("open", sourcePath, errno));
  char buffer[64 * 1024];
  Status status;
  // A failed write ends the loop through this condition, a failed read or the end of the file
  // through the break, so all of them reach the one close below.
  while (status) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal can interrupt the read before any data arrives; that is not an error, so it is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) status = fail(osError("read", sourcePath, errno));
    if (n <= 0) break;
    status = target.write(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  ::close(fd);
  return status;
}

}  // namespace

Status replaceExecutable(const std::string& payloadPath) {
  auto self = runningExecutablePath();
  if (!self) return fail(self.error());
  return replaceExecutableAt(*self, payloadPath);
}

Status replaceExecutableAt(const std::string& target, const std::string& payloadPath) {
  namespace fs = std::filesystem;
  std::string resolved = target;
  if (char* real = ::realpath(target.c_str(), nullptr)) {
    resolved = real;
    std::free(real);
  }
  struct stat info {};
  if (::stat(resolved.c_str(), &info) != 0) return fail(osError("stat", resolved, errno));

  fs::path dir = fs::path(resolved).parent_path();
  const std::string prefix = "." + fs::path(resolved).filename().string() + ".update-";
  // What a run killed before its rename left beside the program goes first.
  removeUpdateLeftovers(dir, prefix);
  auto temp = TempFile::create(dir, prefix, 0600);
  if (!temp) return fail(temp.error());
  if (Status copied = copyInto(payloadPath, *temp); !copied) return copied;
  if (Status set = temp->chmod(info.st_mode & 0777); !set) return set;
  if (Status closed = temp->close(); !closed) return closed;
  if (::rename(temp->path().c_str(), resolved.c_str()) != 0)
    return fail(wrap(osError("rename", temp->path(), errno), "replace " + resolved));
  temp->keep();  // it is the executable now
  return {};
}

}  // namespace ferno
