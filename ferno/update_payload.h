#pragma once
// The executable inside a downloaded release asset: the download itself or a file unpacked from an
// archive.
#include <functional>
#include <string>
#include <string_view>

#include "support/error.h"

namespace ferno {

// The executable inside the download: the download itself, or a file unpacked from a .tar.gz/.tgz or
// .zip archive into a new temporary file. `unpacked` tells the caller whether a new file was made.
Result<std::string> updatePayloadPath(const std::string& downloadPath, std::string_view assetName,
                                      std::string_view programName, bool& unpacked);
// The first regular file whose base name is the program name (or that name with ".exe"), written to
// a new temporary file. Entry paths are never used on disk.
Result<std::string> extractTarGzBinary(const std::string& archivePath, std::string_view programName);
Result<std::string> extractZipBinary(const std::string& archivePath, std::string_view programName);
// Writes everything `read` delivers (a chunk per call, empty at the end) into a new temporary file
// with the permission bits `mode` (0755 when 0). The file is removed on failure.
Result<std::string> writeUpdatePayload(const std::function<Result<std::string_view>()>& read, unsigned mode);

}  // namespace ferno
