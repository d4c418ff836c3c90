/*
 * Turns a folder of a GitHub repository into a skill bundle over HTTP. The ref is resolved to a
 * commit, the commit's tree is listed, and each file below the folder is downloaded by commit id,
 * then the set is normalised and labelled with where it came from. The first failing request ends
 * the whole resolution, so no partial bundle is returned. Both base addresses can be replaced
 * through environment variables.
 */
#include "mivo/github_bundle.h"

#include <mutex>

#include <fmt/format.h>

#include "support/json_value.h"
#include "mivo/paths.h"
#include "support/curl_library.h"
#include "support/env.h"
#include "support/path_segment.h"
#include "support/text.h"

namespace mivo {
namespace {

constexpr std::string_view kDefaultAPI = "https://api.github.com";
constexpr std::string_view kDefaultRaw = "https://raw.githubusercontent.com";

// libcurl calls this once per received chunk, so it appends. Returning any other number than the
// bytes handed in would make curl abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A missing member and one that is not a string both give "", so callers need a single emptiness
// check.
std::string memberString(const rapidjson::Value& obj, std::string_view key) {
  const rapidjson::Value* v = ferno::findMember(obj, key);
  return v && v->IsString() ? std::string(ferno::stringOf(*v)) : std::string();
}

}  // namespace

std::string envBaseURL(const char* variable, std::string_view fallback) {
  const std::string value = ferno::envValue(variable);
  std::string_view v = value;
  while (!v.empty() && v.back() == '/') v.remove_suffix(1);
  return std::string(v.empty() ? fallback : v);
}

std::string escapePath(std::string_view path) {
  std::string out;
  bool first = true;
  for (auto element : ferno::splitString(path, "/")) {
    if (!first) out += '/';
    out += ferno::escapePathSegment(element);
    first = false;
  }
  return out;
}

ferno::Result<std::string> getBytes(const std::string& url) {
  auto loaded = ferno::curlLibrary();
  if (!loaded) return ferno::fail(loaded.error());
  const ferno::CurlLibrary& lib = **loaded;
  static std::once_flag initialised;
  // Global initialisation must precede the first easy handle and should happen once per process;
  // call_once also makes concurrent first callers wait for it.
  std::call_once(initialised, [&] { lib.global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = lib.easy_init();
  if (!curl) return ferno::fail("github request failed: " + url);
  std::string body;
  lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
  lib.easy_setopt(curl, CURLOPT_USERAGENT, "mivo");
  lib.easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
  // several threads.
  lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  lib.easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  CURLcode code = lib.easy_perform(curl);
  long status = 0;
  // The status has to be read before the cleanup frees the handle. After redirects it is that of
  // the last response.
  lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  lib.easy_cleanup(curl);
  // `code` covers only the transfer itself: a 404 still ends in CURLE_OK, and the status check
  // below is what rejects it.
  if (code != CURLE_OK) return ferno::fail(fmt::format("Get \"{}\": {}", url, lib.easy_strerror(code)));
  if (status < 200 || status > 299) return ferno::fail("github request failed: " + url);
  return body;
}

ferno::Result<rapidjson::Document> getJSON(const std::string& url) {
  auto body = getBytes(url);
  if (!body) return ferno::fail(body.error());
  return ferno::decodeJSON(*body);
}

ferno::Result<BundleResolution> resolveGitHubBundle(const GitHubBundleOptions& options) {
  // With the outer slashes gone, "/skills/x/" and "skills/x" name the same folder, and a path of
  // slashes alone is refused below, before any request is made.
  const std::string path(trimSlashes(options.Path));
  if (options.Owner.empty() || options.Repo.empty() || path.empty() || options.Ref.empty())
    return ferno::fail("invalid github bundle");
  const std::string api = envBaseURL("MIVO_GITHUB_API_BASE_URL", kDefaultAPI);
  const std::string raw = envBaseURL("MIVO_GITHUB_RAW_BASE_URL", kDefaultRaw);
  const std::string repo = ferno::escapePathSegment(options.Owner) + "/" + ferno::escapePathSegment(options.Repo);

  auto commit = getJSON(fmt::format("{}/repos/{}/commits/{}", api, repo, ferno::escapePathSegment(options.Ref)));
  if (!commit) return ferno::fail(commit.error());
  std::string commitSHA = memberString(*commit, "sha");
  std::string treeSHA;
  if (const auto* c = ferno::findMember(*commit, "commit"))
    if (const auto* t = ferno::findMember(*c, "tree")) treeSHA = memberString(*t, "sha");
  if (commitSHA.empty() || treeSHA.empty()) return ferno::fail("invalid github commit");

  // One recursive listing returns entries at every depth, with paths counted from the repository
  // root, so subfolders need no requests of their own.
  auto tree = getJSON(fmt::format("{}/repos/{}/git/trees/{}?recursive=1", api, repo, ferno::escapePathSegment(treeSHA)));
  if (!tree) return ferno::fail(tree.error());
  std::vector<SkillFile> files;
  // The closing slash keeps siblings out: for "skills/x", the entry "skills/xy/a.md" does not
  // match. A path that names a file matches nothing either and ends as not found.
  const std::string prefix = path + "/";
  if (const auto* entries = ferno::findMember(*tree, "tree"); entries && entries->IsArray()) {
    for (const auto& entry : entries->GetArray()) {
      if (!entry.IsObject() || memberString(entry, "type") != "blob") continue;
      const std::string entryPath = memberString(entry, "path");
      if (!entryPath.starts_with(prefix)) continue;
      // Files are fetched by the resolved commit, not by the ref, so a branch that moves during
      // the loop cannot mix two versions.
      auto data = getBytes(fmt::format("{}/{}/{}/{}", raw, repo, ferno::escapePathSegment(commitSHA), escapePath(entryPath)));
      if (!data) return ferno::fail(data.error());
      // The stored path is relative to the folder: "skills/x/docs/a.md" becomes "docs/a.md". Git's
      // mode 100755 marks an executable file; every other blob gets 0644.
      files.push_back(SkillFile{entryPath.substr(prefix.size()), std::move(*data),
                                memberString(entry, "mode") == "100755" ? 0755u : 0644u});
    }
  }
  if (files.empty()) return ferno::fail("github bundle path not found");
  auto resolved = normalizeSkillFiles(files);
  if (!resolved) return resolved;
  resolved->source = "github";
  resolved->sourceID = "github:" + options.Owner + "/" + options.Repo + "/" + path;
  // The version keeps the ref as it was asked for, while `resolvedCommit` records the exact commit
  // it stood for at this moment.
  resolved->version = options.Ref;
  resolved->provenance = {{"owner", options.Owner},
                          {"repo", options.Repo},
                          {"path", path},
                          {"ref", options.Ref},
                          {"resolvedCommit", commitSHA}};
  return resolved;
}

}  // namespace mivo
