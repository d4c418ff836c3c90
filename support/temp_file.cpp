/*
 * Ties a temporary file's descriptor and path to one object whose destructor closes and unlinks.
 * The caller writes, syncs if needed, closes and then calls keep(); leaving the scope before
 * keep() removes the file.
 */
#include "support/temp_file.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fd_io.h"

namespace ferno {

Result<TempFile> TempFile::create(const std::filesystem::path& dir, std::string_view prefix, mode_t mode,
                                  std::string_view failure) {
  std::string pattern = (dir / (std::string(prefix) + "XXXXXX")).string();
  // mkostemp replaces the X's in place and so needs a writable, null-terminated buffer; pattern
  // stays intact for the error text.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return fail(osError(failure, pattern, errno));
  TempFile file(std::string(name.data()), fd);
  // fchmod sets the exact bits, which the umask does not reduce. On failure the destructor of file
  // removes it.
  if (Status set = file.chmod(mode); !set) return fail(set.error());
  return file;
}

TempFile::TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_), kept_(other.kept_) {
  other.fd_ = -1;
  other.kept_ = true;
}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!kept_ && !path_.empty()) ::unlink(path_.c_str());
}

Status TempFile::write(std::string_view data) {
  if (!writeFully(fd_, data)) return fail(osError("write", path_, errno));
  return {};
}

Status TempFile::chmod(mode_t mode) {
  if (::fchmod(fd_, mode) != 0) return fail(osError("chmod", path_, errno));
  return {};
}

Status TempFile::sync() {
  if (::fsync(fd_) != 0) return fail(osError("sync", path_, errno));
  return {};
}

Status TempFile::close() {
  int fd = fd_;
  // Cleared before closing, so the destructor cannot close the same number again, even after an
  // error.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) return fail(osError("close", path_, errno));
  return {};
}

std::string TempFile::keep() {
  kept_ = true;
  return path_;
}

RemoveOnExit::~RemoveOnExit() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace ferno
