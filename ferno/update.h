#pragma once
// Self-update from GitHub Releases: the `update` command, the release lookup, the digest-checked
// download, unpacking the executable from an archive and swapping it in place of the running one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "config/manifest.h"
#include "http/client.h"
#include "runtime/factory.h"
#include "support/context.h"
#include "support/error.h"

namespace ferno {

struct githubAsset {
  std::string Name;
  std::string BrowserDownloadURL;
  std::string Digest;  // "sha256:<64 hex digits>"
};

struct githubRelease {
  std::string TagName;
  std::string HTMLURL;
  std::vector<githubAsset> Assets;
};

using ReplaceExecutableFunc = std::function<Status(const std::string& payloadPath)>;

// What the update talks to and how it swaps the executable; tests replace these as a whole.
struct UpdateSettings {
  std::string releaseAPIBase = "https://api.github.com";
  // Used for the release lookup and the download; absent means the default client (the plain base
  // connection, 30 seconds per exchange, redirects followed).
  std::shared_ptr<const http::Client> client;
  ReplaceExecutableFunc replace;  // absent means replaceExecutable
};
UpdateSettings& updateSettings();

// The `update` command; the root adds it only when the manifest has an update.github section.
std::unique_ptr<cli::Command> updateCmd(std::shared_ptr<const runtime::Factory> f);

// The whole update: look up, compare the release with `current` (the running version), confirm
// (unless `yes`), download, verify, unpack, replace.
Status runGitHubUpdate(cli::Command& cmd, const config::Manifest& manifest, const std::string& current, bool yes);

// GET <base>/repos/<owner>/<repo>/releases/latest with the GitHub API headers and no credentials.
Result<githubRelease> fetchLatestGitHubRelease(const Context& ctx, std::string_view owner, std::string_view repo);

// Prints the question to the command's output and reads one line from its input: only y or yes (any
// case) confirm, and the end of the input is a no. Fails when reading fails or is interrupted.
Result<bool> confirmUpdate(cli::Command& cmd, std::string_view name, std::string_view current,
                           std::string_view latest);

// The asset name from the manifest's template with the fields .Name, .Version, .Tag, .OS and .Arch.
Result<std::string> renderUpdateAssetName(std::string_view name, std::string_view tmpl, std::string_view tag);

// The asset with exactly this name, or nullptr.
const githubAsset* findReleaseAsset(const std::vector<githubAsset>& assets, std::string_view name);

// The lower-case hex digest of a "sha256:<hex>" field; false for a missing, other-algorithm or
// malformed digest.
bool sha256Digest(std::string_view digest, std::string& hex);

// Downloads into a new temporary file while hashing it; the file is removed on any failure, a digest
// mismatch included. Returns the file's path.
Result<std::string> downloadReleaseAsset(const Context& ctx, std::string_view assetName, const std::string& url,
                                         std::string_view expectedHex);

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

// Replaces the running executable with the payload: a temporary file beside it with its permission
// bits, then one rename. Nothing changes when a step fails.
Status replaceExecutable(const std::string& payloadPath);
// The same for the executable at `target` (symbolic links resolved).
Status replaceExecutableAt(const std::string& target, const std::string& payloadPath);

// Versions: an optional leading "v", one to three dot-separated numbers, an optional "-pre-release".
struct ParsedVersion {
  std::int64_t major = 0, minor = 0, patch = 0;
  std::string preRelease;
};
std::string cleanVersion(std::string_view text);
Result<ParsedVersion> parseVersion(std::string_view text);
// -1 when current is older than latest, 0 when equal, 1 when newer.
Result<int> compareVersions(std::string_view current, std::string_view latest);

}  // namespace ferno
