/*
 * Reads a skill's files from the origin its bundle names and brings them into one checked, sorted
 * and indexed form. A factory records the kind and its fields, and readSkillBundle picks the
 * reader by that kind. Tree, folder and in-memory lists then all pass through normalizeSkillFiles,
 * while a GitHub bundle is handed to resolveGitHubBundle and its result returned as it comes. The
 * index of a result points into its own file list, so reindex must follow every change to that
 * list.
 */
#include "mivo/skill_bundle.h"

#include <algorithm>
#include <cerrno>
#include <functional>

#include <dirent.h>
#include <sys/stat.h>

#include "mivo/file_io.h"
#include "mivo/github_bundle.h"
#include "mivo/paths.h"
#include "support/text.h"

namespace mivo {

// A friend of SkillBundle, so the free functions below can read its private fields without public
// getters for them.
struct BundleAccess {
  static const std::string& dir(const SkillBundle& b) { return b.dir_; }
  static const ferno::EmbeddedTree* fsys(const SkillBundle& b) { return b.fsys_; }
  static const std::string& root(const SkillBundle& b) { return b.root_; }
  static const std::vector<SkillFile>& files(const SkillBundle& b) { return b.files_; }
  static const GitHubBundleOptions& github(const SkillBundle& b) { return b.github_; }
};

SkillBundle SkillBundle::fromFS(const ferno::EmbeddedTree& tree, std::string root) {
  SkillBundle b;
  b.kind_ = "fs";
  b.fsys_ = &tree;
  b.root_ = std::move(root);
  return b;
}

SkillBundle SkillBundle::fromDirectory(std::string dir) {
  SkillBundle b;
  b.kind_ = "directory";
  b.dir_ = std::move(dir);
  return b;
}

SkillBundle SkillBundle::fromFiles(std::vector<SkillFile> files) {
  SkillBundle b;
  b.kind_ = "files";
  b.files_ = std::move(files);
  return b;
}

SkillBundle SkillBundle::fromGitHub(GitHubBundleOptions github) {
  SkillBundle b;
  b.kind_ = "github";
  b.github_ = std::move(github);
  return b;
}

// The index is rebuilt rather than copied, since the copied pointers would still lead into the
// other object's files. Declaring the copy operations also means there is no implicit move: moving
// a resolution copies it and reindexes too.
BundleResolution::BundleResolution(const BundleResolution& other)
    : files(other.files),
      source(other.source),
      sourceID(other.sourceID),
      version(other.version),
      provenance(other.provenance) {
  reindex();
}

BundleResolution& BundleResolution::operator=(const BundleResolution& other) {
  if (this != &other) {
    files = other.files;
    source = other.source;
    sourceID = other.sourceID;
    version = other.version;
    provenance = other.provenance;
    reindex();
  }
  return *this;
}

// Growing or sorting `files` makes these pointers stale or lets them name the wrong entry, so this
// runs last.
void BundleResolution::reindex() {
  byPath.clear();
  for (const auto& f : files) byPath[f.Path] = &f;
}

bool isIgnoredName(std::string_view name) {
  return name == ".git" || name == ".mivo.json" || name == ".DS_Store" || name.ends_with(".swp") ||
         name.ends_with("~");
}

namespace {

bool validTreePath(std::string_view p) {
  if (p.empty()) return false;
  for (auto element : ferno::splitString(p, "/"))
    if (element.empty() || element == "." || element == "..") return false;
  return true;
}

}  // namespace

ferno::Result<std::vector<SkillFile>> readFSBundleFiles(const ferno::EmbeddedTree* tree, const std::string& rootIn) {
  if (!tree) return ferno::fail("missing skill fs");
  std::string root(trimSlashes(rootIn));
  // "." stands for the whole tree, and it is exempt from the path check below, which refuses "."
  // as an element.
  if (root.empty()) root = ".";
  if (root != "." && !validTreePath(root)) return ferno::fail("invalid skill fs root");
  std::vector<SkillFile> files;
  auto walked = tree->walk(root, [&](const ferno::EmbeddedEntry& e) -> ferno::Result<ferno::WalkStep> {
    // The root's own entry is passed over before the name test, so a root folder with an ignored
    // name is still walked.
    if (e.path == root) return ferno::WalkStep::Continue;
    // SkipDir leaves out everything below an ignored folder, not just its own entry.
    if (isIgnoredName(e.name)) return e.isDir ? ferno::WalkStep::SkipDir : ferno::WalkStep::Continue;
    if (e.isDir) return ferno::WalkStep::Continue;
    // Paths become relative to the root: with root "skills/a", "skills/a/docs/x.md" gives
    // "docs/x.md", the 1 being the slash.
    std::string rel(root == "." ? e.path : e.path.substr(root.size() + 1));
    files.push_back(SkillFile{rel, std::string(e.data), ferno::EmbeddedTree::kFileMode});
    return ferno::WalkStep::Continue;
  });
  if (!walked) return ferno::fail(walked.error());
  return files;
}

namespace {

// Lexical walk of a folder on disk; links, pipes, sockets and devices are left out.
ferno::Status walkDirectory(const std::string& dir, const std::string& rel, std::vector<SkillFile>& out) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return ferno::fail(fileError("open", dir, errno));
  // The names are collected and the folder closed before any recursion, so a deep tree does not
  // hold one open descriptor per level.
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(d)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  // readdir promises no order; sorting makes the walk, and which failure is met first, repeatable.
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    if (isIgnoredName(name)) continue;
    const std::string path = dir + "/" + name;
    const std::string relPath = rel.empty() ? name : rel + "/" + name;
    struct stat st {};
    // lstat does not follow links, so a link counts as neither folder nor regular file, and a link
    // to a parent folder cannot make the recursion endless.
    if (::lstat(path.c_str(), &st) != 0) return ferno::fail(fileError("lstat", path, errno));
    if (S_ISDIR(st.st_mode)) {
      if (auto ok = walkDirectory(path, relPath, out); !ok) return ok;
    } else if (S_ISREG(st.st_mode)) {
      auto data = readWholeFile(path);
      if (!data) return ferno::fail(data.error());
      out.push_back(SkillFile{relPath, std::move(*data), static_cast<unsigned>(st.st_mode & 0777)});
    }
  }
  return {};
}

}  // namespace

ferno::Result<std::vector<SkillFile>> readDirectoryBundleFiles(const std::string& dir) {
  std::vector<SkillFile> files;
  struct stat st {};
  // Unlike the walk, stat follows links here: the bundle folder itself may be a link to a folder.
  if (::stat(dir.c_str(), &st) != 0) return ferno::fail(fileError("lstat", dir, errno));
  if (!S_ISDIR(st.st_mode)) return ferno::fail(ferno::errorf("open {}: not a directory", dir));
  if (auto ok = walkDirectory(dir, "", files); !ok) return ferno::fail(ok.error());
  return files;
}

ferno::Result<std::pair<std::string, bool>> normalizeBundlePath(const std::string& path) {
  auto invalid = [&] { return ferno::fail("invalid skill file path: " + path); };
  // The colon test refuses drive prefixes such as "C:", and with them any path whose second
  // character is a colon.
  if (path.empty() || path.find('\\') != std::string::npos || path.front() == '/' ||
      (path.size() >= 2 && path[1] == ':'))
    return invalid();
  for (auto element : ferno::splitString(path, "/")) {
    if (element.empty() || element == "." || element == "..") return invalid();
    // An ignored element makes the file one to skip, not an error: "docs/.git/config" gives keep =
    // false. An invalid element before it still fails.
    if (isIgnoredName(element)) return std::pair<std::string, bool>{path, false};
  }
  return std::pair<std::string, bool>{path, true};
}

ferno::Result<BundleResolution> normalizeSkillFiles(const std::vector<SkillFile>& files) {
  BundleResolution out;
  std::map<std::string, bool> seen;
  for (const auto& f : files) {
    auto normalized = normalizeBundlePath(f.Path);
    if (!normalized) return ferno::fail(normalized.error());
    if (!normalized->second) continue;
    // emplace reports false when the path is already there. Skipped files never get this far, so
    // repeated ignored paths are no error.
    if (!seen.emplace(normalized->first, true).second) return ferno::fail("duplicate skill file: " + f.Path);
    unsigned mode = f.Mode & 0777;
    // File type and special bits are dropped, so 0100755 becomes 0755; a mode of 0, the default of
    // SkillFile, becomes 0644.
    out.files.push_back(bundleFile{normalized->first, f.Contents, mode == 0 ? 0644u : mode});
  }
  // Sorting comes before reindex because it moves entries about; it also makes the result
  // independent of the input order.
  std::sort(out.files.begin(), out.files.end(), [](const bundleFile& a, const bundleFile& b) { return a.Path < b.Path; });
  out.reindex();
  return out;
}

ferno::Result<BundleResolution> readSkillBundle(const SkillBundle& bundle) {
  // Starts out as the error, so a kind that matches no branch, such as that of a default-made
  // bundle, ends in this message.
  ferno::Result<std::vector<SkillFile>> files = ferno::fail("missing skill bundle");
  const std::string& kind = bundle.kind();
  if (kind == "fs") {
    files = readFSBundleFiles(BundleAccess::fsys(bundle), BundleAccess::root(bundle));
  } else if (kind == "directory") {
    files = readDirectoryBundleFiles(BundleAccess::dir(bundle));
  } else if (kind == "files") {
    files = BundleAccess::files(bundle);
  } else if (kind == "github") {
    return resolveGitHubBundle(BundleAccess::github(bundle));
  }
  if (!files) return ferno::fail(files.error());
  return normalizeSkillFiles(*files);
}

ferno::Result<BundleResolution> resolveSkillBundle(const SkillBundle& bundle) {
  // GitHub results return early and keep the source they came with; the "bundled" label below is
  // for the other kinds, whose source readSkillBundle leaves empty.
  if (bundle.kind() == "github") return resolveGitHubBundle(BundleAccess::github(bundle));
  auto resolved = readSkillBundle(bundle);
  if (!resolved) return resolved;
  resolved->source = "bundled";
  return resolved;
}

}  // namespace mivo
