#pragma once
// Temporary files of the update: made with a random name, removed unless the caller keeps them.
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "support/error.h"
#include "support/os_error.h"

namespace ferno {

class TempFile {
 public:
  // A new file "<dir>/<prefix><random>" opened for writing with the permission bits `mode`.
  static Result<TempFile> create(const std::filesystem::path& dir, std::string_view prefix, mode_t mode);
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  // Closes the file and removes it unless it was kept.
  ~TempFile();

  const std::string& path() const { return path_; }
  Status write(std::string_view data);
  Status chmod(mode_t mode);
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
