#include "ferno/update_libraries.h"

#include <string>

#include "support/shared_library.h"

namespace ferno {
namespace {

// Run-time name of the library the headers belong to (Debian's libarchive13).
constexpr const char* kArchiveName = "libarchive.so.13";

Result<ArchiveLibrary> loadArchive() {
  auto handle = openSharedLibrary(kArchiveName, "libarchive");
  if (!handle) return fail(handle.error());
  void* h = *handle;
  ArchiveLibrary lib;
  std::string missing;
  bindSymbol(h, "archive_read_new", lib.read_new, missing);
  bindSymbol(h, "archive_read_free", lib.read_free, missing);
  bindSymbol(h, "archive_read_support_filter_gzip", lib.support_filter_gzip, missing);
  bindSymbol(h, "archive_read_support_format_tar", lib.support_format_tar, missing);
  bindSymbol(h, "archive_read_support_format_zip_seekable", lib.support_format_zip_seekable, missing);
  bindSymbol(h, "archive_read_open_filename", lib.open_filename, missing);
  bindSymbol(h, "archive_read_next_header", lib.next_header, missing);
  bindSymbol(h, "archive_read_data", lib.read_data, missing);
  bindSymbol(h, "archive_error_string", lib.error_string, missing);
  bindSymbol(h, "archive_entry_filetype", lib.entry_filetype, missing);
  bindSymbol(h, "archive_entry_pathname", lib.entry_pathname, missing);
  bindSymbol(h, "archive_entry_pathname_utf8", lib.entry_pathname_utf8, missing);
  bindSymbol(h, "archive_entry_perm", lib.entry_perm, missing);
  if (!missing.empty()) return failf("load libarchive: {} has no {}", kArchiveName, missing);
  return lib;
}

}  // namespace

Result<const ArchiveLibrary*> archiveLibrary() { return loadOnce<ArchiveLibrary>(&loadArchive); }

}  // namespace ferno
