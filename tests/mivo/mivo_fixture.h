/*
 * Sets up the state on disk that a test starts from and reads back what an install left there. The
 * functions share no state, so they can be called in any order. Bundles are built in memory, and
 * changing one text argument yields a new version of the same skill.
 */
#pragma once
// Shared helpers of the installer tests: temporary home and working folders, small file writers and a
// valid skill bundle.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "mivo/skill_bundle.h"
#include "tests/testkit/scoped_env.h"
#include "tests/testkit/temp_dir.h"

namespace mivo::testing {

using ferno::testkit::TempDir;

inline void makeDir(const std::string& path) { std::filesystem::create_directories(path); }

// Creates parent folders first, since a stream does not, and replaces earlier content.
inline void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A missing file reads as "".
inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Permission bits of the entry itself, not of a link's target; 0100444 becomes 0444.
inline unsigned modeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// A dangling link counts as present.
inline bool present(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Every path below `dir`, relative, sorted (links not followed).
inline std::vector<std::string> listTree(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // A missing folder sets `ec`, so the list stays empty.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != decltype(it)(); it.increment(ec))
    out.push_back(std::filesystem::relative(it->path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

inline std::string skillText(const std::string& name = "demo", const std::string& description = "A demo skill.") {
  return "---\nname: " + name + "\ndescription: " + description + "\n---\n\n# Demo\n";
}

// A valid two-file bundle named `name`.
inline SkillBundle demoBundle(const std::string& name = "demo", const std::string& extra = "reference") {
  return SkillBundle::fromFiles({{"SKILL.md", skillText(name), 0444}, {"references/a.md", extra, 0444}});
}

}  // namespace mivo::testing
