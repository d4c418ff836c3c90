#include "config/file_ops.h"
#include "support/ascii.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "support/fd_io.h"
#include "support/os_error.h"

namespace ferno::config {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the result; the destructor then does nothing.
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Where the bytes must go: the target of a symbolic link, else the path itself.
std::string writeTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

void syncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Best effort: the rename has happened; a failed directory sync does not undo it.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<std::optional<std::string>> readFileIfExists(const std::string& path) {
  int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw < 0) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return fail(osError("open", path, errno));
  }
  FileDescriptor fd(raw);
  std::string data;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(osError("read", path, errno));
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  return std::optional<std::string>(std::move(data));
}

Status makeDirs(const std::string& dir, mode_t mode) {
  namespace fs = std::filesystem;
  fs::path target(dir);
  fs::path current;
  for (const auto& part : target) {
    current /= part;
    if (current == current.root_path() || part.empty()) continue;
    struct stat st {};
    if (::stat(current.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return fail(osError("mkdir", dir, ENOTDIR));
      continue;
    }
    if (::mkdir(current.c_str(), mode) != 0 && errno != EEXIST) return fail(osError("mkdir", current.string(), errno));
  }
  return {};
}

Status replaceFileAtomically(const std::string& path, std::string_view data, mode_t mode) {
  namespace fs = std::filesystem;
  const std::string target = writeTarget(path);
  fs::path parent = fs::path(target).parent_path();
  if (parent.empty()) parent = ".";
  std::string tmpl = (parent / ("." + fs::path(target).filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');

  int raw = ::mkstemp(name.data());  // created 0600, owner only
  if (raw < 0) return fail(osError("open", tmpl, errno));
  const std::string tmp(name.data());
  FileDescriptor fd(raw);
  auto discard = [&](Error e) {
    ::unlink(tmp.c_str());
    return fail(std::move(e));
  };

  if (::fchmod(fd.get(), mode) != 0) return discard(osError("chmod", tmp, errno));
  if (auto s = writeAll(fd.get(), data, tmp); !s) return discard(s.error());
  if (::fsync(fd.get()) != 0) return discard(osError("sync", tmp, errno));
  if (fd.close() != 0) return discard(osError("close", tmp, errno));
  if (::rename(tmp.c_str(), target.c_str()) != 0) return discard(osError("rename", target, errno));
  syncDirectory(parent.string());
  return {};
}

}  // namespace ferno::config
