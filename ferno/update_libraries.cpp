/*
 * Fills a table of libarchive function pointers by symbol name, so that unpacking code calls
 * through the table and needs no link-time reference to the library.
 */
#include "ferno/update_libraries.h"

#include "support/shared_library.h"

namespace ferno {
namespace {

// Run-time name of the library the headers belong to (Debian's libarchive13).
constexpr const char* kArchiveName = "libarchive.so.13";

// The lookup goes by text, so the compiler cannot tell whether a name matches the signature of its
// field. A field added to ArchiveLibrary needs a line here too, or it stays null.
void bindArchive(SymbolBinder& bind, ArchiveLibrary& lib) {
  bind("archive_read_new", lib.read_new);
  bind("archive_read_free", lib.read_free);
  bind("archive_read_support_filter_gzip", lib.support_filter_gzip);
  bind("archive_read_support_format_tar", lib.support_format_tar);
  bind("archive_read_support_format_zip_seekable", lib.support_format_zip_seekable);
  bind("archive_read_open_filename", lib.open_filename);
  bind("archive_read_next_header", lib.next_header);
  bind("archive_read_data", lib.read_data);
  bind("archive_error_string", lib.error_string);
  bind("archive_entry_filetype", lib.entry_filetype);
  bind("archive_entry_pathname", lib.entry_pathname);
  bind("archive_entry_pathname_utf8", lib.entry_pathname_utf8);
  bind("archive_entry_perm", lib.entry_perm);
}

}  // namespace

Result<const ArchiveLibrary*> archiveLibrary() { return loadOnce(kArchiveName, "libarchive", &bindArchive); }

}  // namespace ferno
