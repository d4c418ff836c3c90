/*
 * Wraps the POSIX calls that create, write, swap, remove and lock the installer's files and
 * folders, turning a failed call into an error that names the step and the path. Removal walks a
 * folder through open descriptors and treats an entry that has already vanished as removed, so two
 * runs can clean up the same place. New files and folders get their exact mode in a separate step,
 * because the umask applies at creation. FolderLock ties a lock to one descriptor, which its owner
 * closes exactly once.
 */
#include "mivo/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mivo/paths.h"
#include "support/fd_io.h"
#include "support/file_read.h"

namespace mivo {
namespace {

// Empties the folder open at `fd` (which this function closes), never following links.
ferno::Status removeContents(int fd, const std::string& path) {
  // On success the stream owns `fd` and closedir releases it; only the failure branch closes it by
  // hand, after saving errno, which close may overwrite.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    int err = errno;
    ::close(fd);
    return ferno::fail(fileError("open", path, err));
  }
  ferno::Status status;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = path + "/" + std::string(name);
    struct stat st {};
    // Entries are reached relative to the open folder, not by path, so renaming a parent or
    // putting a link in its place meanwhile cannot send the removal elsewhere. `child` only words
    // the errors.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      status = ferno::fail(fileError("lstat", child, errno));
      break;
    }
    if (S_ISDIR(st.st_mode)) {
      // If the entry became a link after the fstatat, O_NOFOLLOW makes this open fail instead of
      // descending into the link's target.
      int sub = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) {
        if (errno == ENOENT) continue;  // removed meanwhile by another run
        status = ferno::fail(fileError("open", child, errno));
        break;
      }
      // The recursive call closes `sub` whatever its outcome, so nothing is closed here. Each
      // level of nesting keeps one descriptor open.
      if (auto ok = removeContents(sub, child); !ok) {
        status = ok;
        break;
      }
      if (::unlinkat(::dirfd(dir), entry->d_name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
        status = ferno::fail(fileError("remove", child, errno));
        break;
      }
    } else if (::unlinkat(::dirfd(dir), entry->d_name, 0) != 0 && errno != ENOENT) {
      status = ferno::fail(fileError("remove", child, errno));
      break;
    }
  }
  ::closedir(dir);
  return status;
}

}  // namespace

ferno::Error fileError(std::string_view op, const std::string& path, int err) {
  return ferno::errorf("{} {}: {}", op, path, std::strerror(err));
}

ferno::Result<std::string> readWholeFile(const std::string& path) {
  return ferno::readFileLimited(path, kMaxReadFileBytes);
}

ferno::Status makeDirsRefusingLinks(const std::string& dir, mode_t mode) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) == 0) {
    // A folder that is already there keeps its own permissions; `mode` is applied only to those
    // made below.
    if (S_ISDIR(st.st_mode)) return {};
    return ferno::fail(fileError("mkdir", dir, S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR));
  }
  const std::string parent = joinPath(dir, "..");
  if (parent != dir && parent != "." && parent != "/") {
    struct stat pst {};
    // stat follows links, unlike the lstat above, which is what lets a parent be a link to a
    // folder. With only /a present, /a/b/c first recurses to make /a/b.
    if (::stat(parent.c_str(), &pst) != 0) {
      if (auto ok = makeDirsRefusingLinks(parent, mode); !ok) return ok;
    } else if (!S_ISDIR(pst.st_mode)) {
      return ferno::fail(fileError("mkdir", parent, ENOTDIR));
    }
  }
  // EEXIST is tolerated because another run may have made the folder since the first check; the
  // lstat that follows confirms it is a real folder and not a link.
  if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return ferno::fail(fileError("mkdir", dir, errno));
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ferno::fail(fileError("mkdir", dir, ENOTDIR));
  // The umask may have taken bits away.
  if (::chmod(dir.c_str(), mode) != 0) return ferno::fail(fileError("chmod", dir, errno));
  return {};
}

ferno::Status writeNewFile(const std::string& path, std::string_view data, mode_t mode) {
  // The file stays private to its owner until the content is complete; fchmod then sets `mode`
  // regardless of the umask. A failure after this open leaves the partial file for the caller to
  // remove, as `stage` does with its whole folder.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return ferno::fail(fileError("open", path, errno));
  if (!ferno::writeFully(fd, data)) {
    int err = errno;
    ::close(fd);
    return ferno::fail(fileError("write", path, err));
  }
  if (::fchmod(fd, mode) != 0) {
    int err = errno;
    ::close(fd);
    return ferno::fail(fileError("chmod", path, err));
  }
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0) return ferno::fail(fileError("close", path, errno));
  return {};
}

ferno::Status removeTree(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return ferno::fail(fileError("lstat", path, errno));
  }
  if (S_ISDIR(st.st_mode)) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return {};  // removed meanwhile by another run
      return ferno::fail(fileError("open", path, errno));
    }
    if (auto ok = removeContents(fd, path); !ok) return ok;
    // rmdir takes only an empty folder, so the contents had to go first; a file added meanwhile
    // makes it fail rather than be lost.
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) return ferno::fail(fileError("remove", path, errno));
    return {};
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ferno::fail(fileError("remove", path, errno));
  return {};
}

bool isSymlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

ferno::Status renamePath(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    return ferno::fail(ferno::errorf("rename {} {}: {}", from, to, std::strerror(errno)));
  return {};
}

ferno::Result<bool> exchangePaths(const std::string& a, const std::string& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
  const int err = errno;
  // These codes mean the swap is unsupported here, and false lets replaceManagedSkill fall back to
  // two renames. Others, such as ENOENT for a missing name, are real failures.
  if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) return false;
  return ferno::fail(ferno::errorf("exchange {} {}: {}", a, b, std::strerror(err)));
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor does not close the descriptor and drop the lock.
FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderLock FolderLock::tryLock(const std::string& path, bool& heldElsewhere) {
  heldElsewhere = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // `heldElsewhere` stays false here, which tells recoverInterrupted that nobody holds the path
  // and it may be removed.
  if (fd < 0) return FolderLock();
  // flock belongs to this open of the folder, so a second open conflicts even within the same
  // process. LOCK_NB makes a taken lock return at once instead of waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    heldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return FolderLock();
  }
  return FolderLock(fd);
}

}  // namespace mivo
