#pragma once
// File system steps of the hosts file, with errors worded "<op> <path>: <reason>".
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

#include "support/error.h"

namespace ferno::config {

// Creates `dir` and missing parents with `mode`; existing directories are left as they are, and a
// symbolic link to a directory counts as one, anywhere on the path.
Status makeDirsFollowingLinks(const std::string& dir, mode_t mode);

// Replaces `path` with `data` through a temporary file (created with `mode`) in the same
// directory and a rename, so readers see the old or the new content, never a part. A symbolic
// link at `path` is kept and its target replaced.
Status replaceFileAtomically(const std::string& path, std::string_view data, mode_t mode);

// Removes the temporary files that replaceFileAtomically(path) left behind when its process died
// (regular files named as it names them, in the directory it writes to). Call it only while every
// writer of `path` is excluded, else a save in progress loses its file. Best effort: a leftover that
// cannot be removed does not stop the caller.
void removeStaleTemporaries(const std::string& path);

// An exclusive advisory lock (flock) on a lock file of its own, held until the object is destroyed.
// The lock file is created owner-only, never through a symbolic link, and removed again on release.
class FileLock {
 public:
  // Waits until the lock is free. Errors read "open <lockPath>: <reason>" or "lock <lockPath>: ...".
  static Result<FileLock> acquire(const std::string& lockPath);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  FileLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_ = -1;
};

}  // namespace ferno::config
