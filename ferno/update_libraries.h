#pragma once
// libarchive, loaded when an update unpacks rather than at start-up: it brings eight more shared
// libraries (ICU and libxml2 among them), and only the `update` command needs it. (libcrypto comes
// the same way through support/sha256.h.)
#include <archive.h>
#include <archive_entry.h>

#include "support/error.h"

namespace ferno {

struct ArchiveLibrary {
  decltype(&::archive_read_new) read_new = nullptr;
  decltype(&::archive_read_free) read_free = nullptr;
  decltype(&::archive_read_support_filter_gzip) support_filter_gzip = nullptr;
  decltype(&::archive_read_support_format_tar) support_format_tar = nullptr;
  decltype(&::archive_read_support_format_zip_seekable) support_format_zip_seekable = nullptr;
  decltype(&::archive_read_open_filename) open_filename = nullptr;
  decltype(&::archive_read_next_header) next_header = nullptr;
  decltype(&::archive_read_data) read_data = nullptr;
  decltype(&::archive_error_string) error_string = nullptr;
  decltype(&::archive_entry_filetype) entry_filetype = nullptr;
  decltype(&::archive_entry_pathname) entry_pathname = nullptr;
  decltype(&::archive_entry_pathname_utf8) entry_pathname_utf8 = nullptr;
  decltype(&::archive_entry_perm) entry_perm = nullptr;
};

// Loaded once and kept; "load libarchive: <reason>" when the library or one of its functions is
// missing.
Result<const ArchiveLibrary*> archiveLibrary();

}  // namespace ferno
