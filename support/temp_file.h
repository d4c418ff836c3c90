#pragma once
// Temporary files made with a random name, removed unless the caller keeps them (an update's
// downloads, a file written in full before it is renamed over the one it replaces).
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "support/error.h"
#include "support/os_error.h"

namespace ferno {

class TempFile {
 public:
  // A new file "<dir>/<prefix><random>" opened for writing with the permission bits `mode`. Fails
  // with "<failure> <dir>/<prefix>XXXXXX: <reason>".
  static Result<TempFile> create(const std::filesystem::path& dir, std::string_view prefix, mode_t mode,
                                 std::string_view failure = "create");
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  // Closes the file and removes it unless it was kept.
  ~TempFile();

  const std::string& path() const { return path_; }
  Status write(std::string_view data);
  Status chmod(mode_t mode);
  // Flushes what was written to the disk.
  Status sync();
  Status close();
  // Stops the removal; the caller now owns the file.
  std::string keep();

 private:
  TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

// Removes a file when the scope ends (nothing for an empty path).
class RemoveOnExit {
 public:
  explicit RemoveOnExit(std::string path = {}) : path_(std::move(path)) {}
  ~RemoveOnExit();
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;
  void reset(std::string path) { path_ = std::move(path); }

 private:
  std::string path_;
};

}  // namespace ferno
