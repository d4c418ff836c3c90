#include "config/file_ops.h"
#include "support/ascii.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "support/os_error.h"
#include "support/temp_file.h"

namespace ferno::config {
namespace {

// Where the bytes must go: the target of a symbolic link, else the path itself.
std::string writeTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// Temporary files of a save of `target` are named "." + its file name + ".tmp-" + six characters
// that mkstemp chooses, in the directory of `target`.
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporaryUniqueLength = 6;

std::string temporaryPrefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + std::string(kTemporaryInfix);
}

std::filesystem::path directoryOf(const std::filesystem::path& target) {
  std::filesystem::path parent = target.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

bool isTemporaryName(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporaryUniqueLength) return false;
  for (char c : name.substr(prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

void syncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Best effort: the rename has happened; a failed directory sync does not undo it.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

Status makeDirsFollowingLinks(const std::string& dir, mode_t mode) {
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
  const std::string target = writeTarget(path);
  const std::filesystem::path parent = directoryOf(target);
  // Made 0600 (owner only) before it is given `mode`; removed on every failure.
  VORN_ASSIGN_OR_RETURN(TempFile tmp, TempFile::create(parent, temporaryPrefix(target), mode, "open"));
  VORN_TRY(tmp.write(data));
  VORN_TRY(tmp.sync());
  VORN_TRY(tmp.close());
  if (::rename(tmp.path().c_str(), target.c_str()) != 0) return fail(osError("rename", target, errno));
  tmp.keep();
  syncDirectory(parent.string());
  return {};
}

void removeStaleTemporaries(const std::string& path) {
  const std::filesystem::path target = writeTarget(path);
  const std::string dirPath = directoryOf(target).string();
  const std::string prefix = temporaryPrefix(target);
  DIR* dir = ::opendir(dirPath.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTemporaryName(entry->d_name, prefix)) continue;
    struct stat st {};
    // Only regular files: a link or a folder of that name is not ours to remove.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

Result<FileLock> FileLock::acquire(const std::string& lockPath) {
  // The holder removes the lock file on release, so a file locked after waiting may no longer be
  // the one at the path: then lock the current one instead.
  for (;;) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(osError("open", lockPath, errno));
    // No path yet: until the file is known to be the one at the path, it is not ours to remove.
    FileLock lock("", fd);
    while (::flock(fd, LOCK_EX) != 0)
      if (errno != EINTR) return fail(osError("lock", lockPath, errno));
    struct stat held {};
    struct stat current {};
    if (::fstat(fd, &held) != 0) return fail(osError("lock", lockPath, errno));
    if (::lstat(lockPath.c_str(), &current) == 0 && current.st_dev == held.st_dev && current.st_ino == held.st_ino) {
      lock.path_ = lockPath;
      return lock;
    }
  }
}

FileLock::FileLock(FileLock&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {
  other.path_.clear();
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  // Removed while still held, so no one else can have locked the file at this path meanwhile.
  if (!path_.empty()) ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace ferno::config
