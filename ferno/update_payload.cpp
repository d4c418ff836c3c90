// The executable inside a release asset: the asset itself, or the one file taken out of a tar.gz or
// zip archive by its base name. Entry paths only ever serve for that comparison; what is written goes
// to a new temporary file.
#include <filesystem>
#include <memory>

#include <sys/stat.h>

#include "ferno/update_payload.h"
#include "ferno/update_checks.h"
#include "ferno/update_libraries.h"
#include "ferno/update_zip_types.h"
#include "support/quote.h"
#include "support/temp_file.h"
#include "support/text.h"

namespace ferno {
namespace {

// Selects the libarchive readers to enable and whether the zip central directory is consulted for
// entry types.
enum class ArchiveKind { TarGz, Zip };

// libarchive may have no message for a failure, hence the fallback. The text is copied because it
// belongs to the archive handle, which the caller frees on return.
Error archiveError(const ArchiveLibrary& lib, archive* a, std::string_view fallback) {
  const char* text = lib.error_string(a);
  return Error(text && *text ? std::string(text) : std::string(fallback));
}

// Trailing slashes go first, so "dist/tool/" gives "tool" rather than an empty name. A path
// without a slash is its own base name, and one made only of slashes gives an empty view.
std::string_view entryBaseName(std::string_view path) {
  while (path.ends_with('/')) path.remove_suffix(1);
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The length test makes ".exe" the sole permitted addition: for "tool", the eight-byte "tool.exe"
// matches but "tool-old.exe" does not. The comparison is case-sensitive.
bool isProgram(std::string_view entryPath, std::string_view programName) {
  std::string_view base = entryBaseName(entryPath);
  return base == programName || (base.size() == programName.size() + 4 && base.starts_with(programName) &&
                                 base.ends_with(".exe"));
}

// Walks the entries in order and unpacks the first acceptable match, returning the path of a
// temporary file that the caller then owns.
Result<std::string> extractBinary(const std::string& archivePath, std::string_view programName, ArchiveKind kind) {
  auto loaded = archiveLibrary();
  if (!loaded) return fail(loaded.error());
  const ArchiveLibrary& lib = **loaded;
  // The library's own free function is the deleter, so the handle is released on each return path
  // below, including those in the loop.
  std::unique_ptr<archive, decltype(lib.read_free)> reader(lib.read_new(), lib.read_free);
  if (!reader) return fail("open archive: out of memory");
  archive* a = reader.get();
  // Only the formats enabled here are recognised, so the file's content must agree with the kind
  // derived from its name.
  if (kind == ArchiveKind::TarGz) {
    lib.support_filter_gzip(a);
    lib.support_format_tar(a);
  } else {
    // The seekable reader walks the central directory, which is what names the entries.
    lib.support_format_zip_seekable(a);
  }
  if (lib.open_filename(a, archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
    return fail(archiveError(lib, a, "open archive " + archivePath));

  // The archive library reports a zip entry of any other kind (a FIFO, a device) as a regular file;
  // the central directory's own record of its type decides.
  ZipEntryTypes zipTypes;
  // For a tar archive the map stays empty, and the check below then rejects nothing.
  if (kind == ArchiveKind::Zip) {
    auto types = zipEntryTypes(archivePath);
    if (!types) return fail(types.error());
    zipTypes = std::move(*types);
  }
  // A null path or a name missing from the map counts as no objection; only a recorded type other
  // than a regular file rules the entry out.
  auto recordedOtherwise = [&](const char* path) {
    auto it = path ? zipTypes.find(std::string_view(path)) : zipTypes.end();
    return it != zipTypes.end() && it->second != S_IFREG;
  };

  // The entry belongs to the reader, which reuses it for each header, so it is not freed here and
  // its strings must not be kept past the next call.
  archive_entry* entry = nullptr;
  while (true) {
    int r = lib.next_header(a, &entry);
    if (r == ARCHIVE_EOF) return failf("archive does not contain {}", quote(programName));
    // A warning still leaves a usable entry, so the walk goes on; other results end the extraction
    // with the library's message.
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return fail(archiveError(lib, a, "read archive"));
    if (lib.entry_filetype(entry) != AE_IFREG) continue;
    // The UTF-8 form can be null when the stored name does not convert, in which case the name in
    // its other form is tried.
    const char* path = lib.entry_pathname_utf8(entry);
    if (!path) path = lib.entry_pathname(entry);
    if (!path || !isProgram(path, programName)) continue;
    // Both spellings are looked up, since they can differ and the map may hold just one of them.
    if (recordedOtherwise(lib.entry_pathname(entry)) || recordedOtherwise(lib.entry_pathname_utf8(entry))) continue;

    char buffer[64 * 1024];
    // Each view points into the shared buffer and is valid until the next call. At the end of the
    // entry the library returns 0, giving the empty view that stops the writer.
    auto read = [&]() -> Result<std::string_view> {
      la_ssize_t n = lib.read_data(a, buffer, sizeof buffer);
      if (n < 0) return fail(archiveError(lib, a, "read archive"));
      return std::string_view(buffer, static_cast<std::size_t>(n));
    };
    return writeUpdatePayload(read, static_cast<unsigned>(lib.entry_perm(entry)));
  }
}

}  // namespace

Result<std::string> extractTarGzBinary(const std::string& archivePath, std::string_view programName) {
  return extractBinary(archivePath, programName, ArchiveKind::TarGz);
}

Result<std::string> extractZipBinary(const std::string& archivePath, std::string_view programName) {
  return extractBinary(archivePath, programName, ArchiveKind::Zip);
}

// The file stays private to its user (0600) while it is filled and gets its final mode afterwards.
// Until keep() is reached, each early return lets the TempFile destructor remove it.
Result<std::string> writeUpdatePayload(const std::function<Result<std::string_view>()>& read, unsigned mode) {
  auto file = TempFile::create(std::filesystem::temp_directory_path(), std::string(kUpdateTempPrefix) + "bin-", 0600);
  if (!file) return fail(file.error());
  while (true) {
    auto chunk = read();
    if (!chunk) return fail(chunk.error());
    // Empty means finished, so a reader must not deliver an empty chunk in the middle of its data.
    if (chunk->empty()) break;
    if (Status written = file->write(*chunk); !written) return fail(written.error());
  }
  // Drops the set-user-ID, set-group-ID and sticky bits: 04755 becomes 0755. An archive that
  // records no permissions gives 0, which becomes 0755 so that the program can be run.
  mode &= 0777;
  if (Status set = file->chmod(mode == 0 ? 0755 : mode); !set) return fail(set.error());
  // Closed before it is kept, so an error reported at closing still counts as a failure and
  // removes the file.
  if (Status closed = file->close(); !closed) return fail(closed.error());
  return file->keep();
}

// The kind comes from the asset name, not the download path, whose temporary name ends in random
// characters. Letter case is ignored, so "Tool.ZIP" is unpacked too; a name with none of the three
// endings is taken as the program itself.
Result<std::string> updatePayloadPath(const std::string& downloadPath, std::string_view assetName,
                                      std::string_view programName, bool& unpacked) {
  const std::string lower = toLower(assetName);
  unpacked = false;
  Result<std::string> payload = downloadPath;
  if (lower.ends_with(".tar.gz") || lower.ends_with(".tgz")) {
    payload = extractTarGzBinary(downloadPath, programName);
    // Set only on success, so the caller never takes over a file that was not made.
    unpacked = payload.has_value();
  } else if (lower.ends_with(".zip")) {
    payload = extractZipBinary(downloadPath, programName);
    unpacked = payload.has_value();
  }
  return payload;
}

}  // namespace ferno
