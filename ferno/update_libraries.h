#pragma once
// libarchive, loaded when an update unpacks rather than at start-up: it brings eight more shared
// libraries (ICU and libxml2 among them), and only the `update` command needs it. (libcrypto comes
// the same way through support/sha256.h.)
#include <archive.h>
#include <archive_entry.h>

#include "support/shared_library.h"

namespace ferno {

// The functions an update uses to unpack, with libarchive's own signatures.
#define VORN_ARCHIVE_FUNCTIONS(F)                                          \
  F(read_new, archive_read_new)                                            \
  F(read_free, archive_read_free)                                          \
  F(support_filter_gzip, archive_read_support_filter_gzip)                 \
  F(support_format_tar, archive_read_support_format_tar)                   \
  F(support_format_zip_seekable, archive_read_support_format_zip_seekable) \
  F(open_filename, archive_read_open_filename)                             \
  F(next_header, archive_read_next_header)                                 \
  F(read_data, archive_read_data)                                          \
  F(error_string, archive_error_string)                                    \
  F(entry_filetype, archive_entry_filetype)                                \
  F(entry_pathname, archive_entry_pathname)                                \
  F(entry_pathname_utf8, archive_entry_pathname_utf8)                      \
  F(entry_perm, archive_entry_perm)
struct ArchiveLibrary {
  VORN_LIBRARY_FUNCTIONS(VORN_ARCHIVE_FUNCTIONS)
};

// Loaded once and kept; "load libarchive: <reason>" when the library or one of its functions is
// missing. The name is the run-time one of the library the headers belong to (Debian's libarchive13).
inline Result<const ArchiveLibrary*> archiveLibrary() {
  return loadOnce<ArchiveLibrary>("libarchive.so.13", "libarchive");
}

}  // namespace ferno
