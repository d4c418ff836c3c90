#pragma once
// File-system steps of the installer. Errors read "<op> <path>: <reason>". None of these follows a
// symbolic link at the path it changes: a link is removed as a link and never written through.
#include <cstddef>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "support/error.h"

namespace mivo {

// "<op> <path>: <reason>" with the system's reason as it words it.
ferno::Error fileError(std::string_view op, const std::string& path, int err);

// Registry, metadata and bundle files are read whole; a larger one is refused with an error.
inline constexpr std::size_t kMaxReadFileBytes = std::size_t{64} << 20;

// The whole file, when it holds at most kMaxReadFileBytes bytes.
ferno::Result<std::string> readWholeFile(const std::string& path);

// Creates `dir` and its missing parents with `mode`. An existing element must be a folder; a link
// at `dir` itself is refused (a link to a folder is accepted only above `dir`).
ferno::Status makeDirsRefusingLinks(const std::string& dir, mode_t mode);

// Creates a new file (never through a link, never over an existing file) and writes `data` whole;
// the permissions are `mode` exactly.
ferno::Status writeNewFile(const std::string& path, std::string_view data, mode_t mode);

// Removes whatever is at `path`, a folder with everything below it; links are removed as links and
// never followed. Nothing there is success.
ferno::Status removeTree(const std::string& path);

// Whether `path` is itself a symbolic link.
bool isSymlink(const std::string& path);

// rename(2) with the error worded as above.
ferno::Status renamePath(const std::string& from, const std::string& to);

// Swaps what the two names stand for in one step (renameat2 with RENAME_EXCHANGE), so neither name is
// ever missing. False when the file system or kernel cannot do that; then nothing changed.
ferno::Result<bool> exchangePaths(const std::string& a, const std::string& b);

// An exclusive lock on a folder, held while the object lives (and by nobody once its process is
// gone, however it ended). The lock stays with the folder when it is renamed.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Locks the folder at `path` (not through a link) unless another holds it. The result holds no
  // lock when another does (`heldElsewhere` is then set) or when no folder is there.
  static FolderLock tryLock(const std::string& path, bool& heldElsewhere);
  bool held() const { return fd_ >= 0; }

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace mivo
