#pragma once
// The release the update installs: the GitHub release lookup and the digest-checked download of its
// asset, and the settings tests replace.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/client.h"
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

// GET <base>/repos/<owner>/<repo>/releases/latest with the GitHub API headers and no credentials.
Result<githubRelease> fetchLatestGitHubRelease(const Context& ctx, std::string_view owner, std::string_view repo);

// The asset with exactly this name, or nullptr.
const githubAsset* findReleaseAsset(const std::vector<githubAsset>& assets, std::string_view name);

// The lower-case hex digest of a "sha256:<hex>" field; false for a missing, other-algorithm or
// malformed digest.
bool sha256Digest(std::string_view digest, std::string& hex);

// Downloads into a new temporary file while hashing it; the file is removed on any failure, a digest
// mismatch included. Returns the file's path.
Result<std::string> downloadReleaseAsset(const Context& ctx, std::string_view assetName, const std::string& url,
                                         std::string_view expectedHex);

}  // namespace ferno
