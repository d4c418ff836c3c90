#pragma once
// Skill bundles: where the files of a skill come from (a compiled-in tree, a folder on disk, a list
// in memory, a GitHub repository folder), how their list is normalised, and the bundle's identity.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/embedded_files.h"
#include "support/error.h"

namespace mivo {

// One input file: a relative "/"-separated path, its bytes and its permission bits.
struct SkillFile {
  std::string Path{};
  std::string Contents{};
  unsigned Mode = 0;
};

// One normalised file: the path checked, the mode reduced to the nine permission bits and never 0.
struct bundleFile {
  std::string Path{};
  std::string Contents{};
  unsigned Mode = 0644;
};

struct GitHubBundleOptions {
  std::string Owner{};
  std::string Repo{};
  std::string Path{};  // folder inside the repository
  std::string Ref{};   // branch, tag or commit
};

// The caller's description of a bundle; build one with the factories below.
class SkillBundle {
 public:
  SkillBundle() = default;
  // A folder of a read-only file tree (the compiled-in files); `tree` must outlive the bundle.
  static SkillBundle fromFS(const ferno::EmbeddedTree& tree, std::string root);
  static SkillBundle fromDirectory(std::string dir);
  static SkillBundle fromFiles(std::vector<SkillFile> files);
  static SkillBundle fromGitHub(GitHubBundleOptions github);

  const std::string& kind() const { return kind_; }

 private:
  friend struct BundleAccess;
  std::string kind_{};
  std::string dir_{};
  const ferno::EmbeddedTree* fsys_ = nullptr;
  std::string root_{};
  std::vector<SkillFile> files_{};
  GitHubBundleOptions github_{};
};

using BundleFiles = std::vector<bundleFile>;
using BundleIndex = std::map<std::string, const bundleFile*>;

// A resolved bundle: files sorted by path, where they came from, and (github only) what exactly.
struct BundleResolution {
  BundleFiles files{};
  BundleIndex byPath{};  // points into `files`; rebuilt by copies
  std::string source{};  // "bundled" or "github"
  std::string sourceID{};
  std::string version{};
  std::map<std::string, std::string> provenance{};

  BundleResolution() = default;
  BundleResolution(const BundleResolution& other);
  BundleResolution& operator=(const BundleResolution& other);
  void reindex();
};

ferno::Result<BundleResolution> resolveSkillBundle(const SkillBundle& bundle);

// Files and look-up of a bundle of any kind; an unknown or empty kind fails with "missing skill bundle".
ferno::Result<BundleResolution> readSkillBundle(const SkillBundle& bundle);

ferno::Result<std::vector<SkillFile>> readFSBundleFiles(const ferno::EmbeddedTree* tree, const std::string& root);
ferno::Result<std::vector<SkillFile>> readDirectoryBundleFiles(const std::string& dir);

// Checks and sorts a file list: "invalid skill file path: <p>", "duplicate skill file: <p>".
ferno::Result<BundleResolution> normalizeSkillFiles(const std::vector<SkillFile>& files);

// (path, keep): keep is false when an element is an ignored name.
ferno::Result<std::pair<std::string, bool>> normalizeBundlePath(const std::string& path);

// Whether a path element is never part of a bundle (.git, .mivo.json, .DS_Store, *.swp, *~).
bool isIgnoredName(std::string_view name);

}  // namespace mivo
