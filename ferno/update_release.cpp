// The release side of the update: the latest-release lookup, the asset and its digest, and the
// download that hashes while it writes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "ferno/update_release.h"
#include "ferno/update_checks.h"
#include "ferno/update_libraries.h"
#include "http/curl_transport.h"
#include "support/path_segment.h"
#include "support/ascii.h"
#include "support/json_value.h"
#include "support/quote.h"
#include "support/sha256.h"
#include "support/temp_file.h"
#include "support/text.h"

namespace ferno {
namespace {

// Applies to each exchange separately, so the lookup and the download each get their own 30
// seconds.
constexpr std::chrono::seconds kUpdateTimeout{30};

// A client for one exchange: its connection closes when the exchange is done, so nothing stays open
// for the rest of the process.
http::Client releaseClient() {
  // A client placed in the settings is used for both the lookup and the download instead of a new
  // curl one.
  if (const auto& replaced = updateSettings().client) return *replaced;
  return http::Client(http::newCurlTransport(false), kUpdateTimeout, {});
}

// A text member, or "" when absent or null.
Result<std::string> textMember(const rapidjson::Value& object, std::string_view key) {
  const rapidjson::Value* v = findMember(object, key);
  if (!v || v->IsNull()) return std::string();
  // A number or other type is refused rather than converted, and the error names the member.
  if (!v->IsString()) return failf("{} is not a string", key);
  return std::string(stringOf(*v));
}

// Absent or null members become empty values, but members of the wrong type fail the whole
// decoding. One malformed asset therefore rejects the release, even if it is not the asset wanted.
Result<githubRelease> decodeRelease(std::string_view body) {
  auto doc = decodeJSON(body);
  if (!doc) return fail(doc.error());
  if (!doc->IsObject()) return fail("the answer is not a JSON object");
  githubRelease release;
  auto tag = textMember(*doc, "tag_name");
  if (!tag) return fail(tag.error());
  auto page = textMember(*doc, "html_url");
  if (!page) return fail(page.error());
  release.TagName = std::move(*tag);
  release.HTMLURL = std::move(*page);
  const rapidjson::Value* assets = findMember(*doc, "assets");
  // A release without assets still decodes; the missing file is reported later, when the asset is
  // looked up by name.
  if (!assets || assets->IsNull()) return release;
  if (!assets->IsArray()) return fail("assets is not a list");
  for (const rapidjson::Value& item : assets->GetArray()) {
    if (!item.IsObject()) return fail("an asset is not a JSON object");
    githubAsset asset;
    // Pairs each JSON key with the address of the field it fills. The pointers refer to the local
    // `asset`, so the loop has to finish before that object is moved into the list.
    for (auto [key, field] : {std::pair{"name", &asset.Name}, std::pair{"browser_download_url", &asset.BrowserDownloadURL},
                              std::pair{"digest", &asset.Digest}}) {
      auto text = textMember(item, key);
      if (!text) return fail(text.error());
      *field = std::move(*text);
    }
    release.Assets.push_back(std::move(asset));
  }
  return release;
}

}  // namespace

// One object for the whole process, created on first use and returned by mutable reference, so a
// change affects later lookups, downloads and replacements alike.
UpdateSettings& updateSettings() {
  static UpdateSettings settings;
  return settings;
}

Result<githubRelease> fetchLatestGitHubRelease(const Context& ctx, std::string_view owner, std::string_view repo) {
  // Works on a copy, so trimming leaves the settings as they were. Without it, a base ending in
  // "/" would give "//repos" in the address.
  std::string base = updateSettings().releaseAPIBase;
  while (base.ends_with('/')) base.pop_back();
  http::Request request;
  request.ctx = ctx;
  request.method = "GET";
  // Owner and repository are escaped separately, so that each stays a single segment of the path.
  request.url = base + "/repos/" + escapePathSegment(owner) + "/" + escapePathSegment(repo) +
                "/releases/latest";
  request.header.set("Accept", "application/vnd.github+json");
  request.header.set("X-GitHub-Api-Version", "2022-11-28");
  auto response = releaseClient().Do(request);
  if (!response) return fail(wrap(response.error(), "fetch latest release"));
  // A response can exist although reading its body failed. This is tested before decoding, so a
  // truncated answer is not reported as malformed JSON.
  if (response->bodyError) return fail(wrap(*response->bodyError, "fetch latest release"));
  if (response->statusCode != 200) return failf("fetch latest release: GitHub returned {}", response->status);
  auto release = decodeRelease(response->body);
  if (!release) return fail(wrap(release.error(), "parse latest release"));
  return release;
}

// The match is exact and case-sensitive, and the first of several equal names wins. The pointer
// refers into the caller's vector and is valid only while that vector is unchanged; null means no
// match.
const githubAsset* findReleaseAsset(const std::vector<githubAsset>& assets, std::string_view name) {
  for (const githubAsset& asset : assets)
    if (asset.Name == name) return &asset;
  return nullptr;
}

// Accepts "sha256:" followed by exactly 64 hex digits, the 32 bytes of a SHA-256 value, in either
// letter case. "sha512:..." or a bare hash without a colon gives false, and `hex` is written only
// on success.
bool sha256Digest(std::string_view digest, std::string& hex) {
  auto colon = digest.find(':');
  if (colon == std::string_view::npos) return false;
  std::string algorithm = toLower(digest.substr(0, colon));
  std::string_view value = digest.substr(colon + 1);
  if (algorithm != "sha256" || value.size() != 64) return false;
  for (char c : value)
    if (asciiHexValue(c) < 0) return false;
  // Put into lower case because the download compares digests as plain strings.
  hex = toLower(value);
  return true;
}

// Expects the digest in the lower-case form sha256Digest produces. The returned path belongs to
// the caller, who must remove the file; on failure the TempFile destructor removes it instead.
Result<std::string> downloadReleaseAsset(const Context& ctx, std::string_view assetName, const std::string& url,
                                         std::string_view expectedHex) {
  http::Request request;
  request.ctx = ctx;
  request.method = "GET";
  request.url = url;
  request.header.set("Accept", "application/octet-stream");

  // The file and the hash are set up before the request, so a failure of either is reported
  // without any traffic.
  auto file = TempFile::create(std::filesystem::temp_directory_path(), kUpdateTempPrefix, 0600);
  if (!file) return fail(file.error());
  auto hash = Sha256::create();
  if (!hash) return fail(hash.error());
  // Hashes and stores the same bytes chunk by chunk, so the sink needs no copy of the whole asset
  // in memory. It captures the hash and the file by reference, so both must outlive the request,
  // and it passes a write error back to the client.
  request.bodySink = [&](std::string_view chunk) -> Status {
    hash->update(chunk);
    return file->write(chunk);
  };
  auto response = releaseClient().Do(request);
  if (!response) return fail(wrap(response.error(), fmt::format("download {}", assetName)));
  if (response->bodyError) return fail(wrap(*response->bodyError, fmt::format("download {}", assetName)));
  // Whatever the sink stored from an error answer disappears with the temporary file on this
  // return.
  if (response->statusCode != 200) return failf("download {}: server returned {}", assetName, response->status);
  // Closing comes before the comparison, so a write error that shows up only now is reported as
  // such and the file is not handed on.
  if (Status closed = file->close(); !closed) return fail(closed.error());
  auto actual = hash->hex();
  if (!actual) return fail(actual.error());
  // The hash covers the bytes as received, before any unpacking, so the expected digest is that of
  // the archive and not of the program inside it.
  if (*actual != expectedHex) return failf("download {}: sha256 mismatch", assetName);
  return file->keep();
}

}  // namespace ferno
