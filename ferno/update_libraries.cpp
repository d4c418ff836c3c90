#include "ferno/update_libraries.h"

#include "support/shared_library.h"

namespace ferno {
namespace {

// Run-time name of the library the headers belong to (Debian's libarchive13).
constexpr const char* kArchiveName = "libarchive.so.13";

}  // namespace

Result<const ArchiveLibrary*> archiveLibrary() { return loadOnce<ArchiveLibrary>(kArchiveName, "libarchive"); }

}  // namespace ferno
