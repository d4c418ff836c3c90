#pragma once
// Skill bundles fetched from a folder of a GitHub repository at a pinned ref.
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "mivo/skill_bundle.h"
#include "support/error.h"

namespace mivo {

// Commit, tree and raw files of owner/repo/path at ref; source "github" with its provenance.
// Errors: "invalid github bundle", "invalid github commit", "github bundle path not found",
// "github request failed: <url>", and the HTTP client's and JSON reader's own.
ferno::Result<BundleResolution> resolveGitHubBundle(const GitHubBundleOptions& options);

// The environment variable's value without trailing "/", or `fallback` when it is empty.
std::string envBaseURL(const char* variable, std::string_view fallback);

// GET with User-Agent "mivo", 30 seconds for the whole exchange, redirects followed, proxy from the
// environment, no credentials; a status outside 200-299 fails with "github request failed: <url>".
ferno::Result<std::string> getBytes(const std::string& url);
ferno::Result<rapidjson::Document> getJSON(const std::string& url);

// Each "/"-separated element escaped as a URL path segment (ferno::escapePathSegment), joined
// again with "/".
std::string escapePath(std::string_view path);

}  // namespace mivo
