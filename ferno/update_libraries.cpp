#include "ferno/update_libraries.h"

#include <mutex>
#include <string>

#include "support/shared_library.h"

namespace ferno {
namespace {

// Run-time names of the libraries the headers belong to (Debian's libarchive13 and libssl3).
constexpr const char* kArchiveName = "libarchive.so.13";
constexpr const char* kCryptoName = "libcrypto.so.3";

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

Result<CryptoLibrary> loadCrypto() {
  auto handle = openSharedLibrary(kCryptoName, "libcrypto");
  if (!handle) return fail(handle.error());
  void* h = *handle;
  CryptoLibrary lib;
  std::string missing;
  bindSymbol(h, "EVP_MD_CTX_new", lib.md_ctx_new, missing);
  bindSymbol(h, "EVP_MD_CTX_free", lib.md_ctx_free, missing);
  bindSymbol(h, "EVP_sha256", lib.sha256, missing);
  bindSymbol(h, "EVP_DigestInit_ex", lib.digest_init, missing);
  bindSymbol(h, "EVP_DigestUpdate", lib.digest_update, missing);
  bindSymbol(h, "EVP_DigestFinal_ex", lib.digest_final, missing);
  if (!missing.empty()) return failf("load libcrypto: {} has no {}", kCryptoName, missing);
  return lib;
}

template <class Library>
Result<const Library*> loadOnce(Result<Library> (*load)()) {
  static std::once_flag once;
  static Result<Library> loaded = fail("not loaded");
  std::call_once(once, [&] { loaded = load(); });
  if (!loaded) return fail(loaded.error());
  return &*loaded;
}

}  // namespace

Result<const ArchiveLibrary*> archiveLibrary() { return loadOnce<ArchiveLibrary>(&loadArchive); }
Result<const CryptoLibrary*> cryptoLibrary() { return loadOnce<CryptoLibrary>(&loadCrypto); }

}  // namespace ferno
