#include "support/embedded_files.h"

#include <algorithm>

namespace ferno {
namespace {

std::string_view baseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A relative path in canonical form, or "." for the top; a leading "./" and surrounding "/" are
// not accepted, so that each entry has exactly one name.
bool isTop(std::string_view path) { return path == "." || path.empty(); }

}  // namespace

EmbeddedTree::EmbeddedTree(std::span<const EmbeddedFile> files) : files_(files.begin(), files.end()) {
  std::sort(files_.begin(), files_.end(), [](const EmbeddedFile& a, const EmbeddedFile& b) { return a.path < b.path; });
}

bool EmbeddedTree::isDir(std::string_view path) const {
  if (isTop(path)) return true;
  // A folder is a proper prefix of some file path followed by "/". Paths that start with
  // "<path>/" sort right after "<path>/" itself.
  std::string prefix(path);
  prefix.push_back('/');
  auto it = std::lower_bound(files_.begin(), files_.end(), prefix,
                             [](const EmbeddedFile& f, const std::string& p) { return f.path < p; });
  return it != files_.end() && it->path.starts_with(prefix);
}

bool EmbeddedTree::exists(std::string_view path) const {
  if (isDir(path)) return true;
  auto it = std::lower_bound(files_.begin(), files_.end(), path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  return it != files_.end() && it->path == path;
}

Result<std::string_view> EmbeddedTree::read(std::string_view path) const {
  auto it = std::lower_bound(files_.begin(), files_.end(), path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  if (it == files_.end() || it->path != path) return failf("open {}: file does not exist", path);
  return it->data;
}

Result<std::vector<EmbeddedEntry>> EmbeddedTree::readDir(std::string_view path) const {
  if (!isDir(path)) return failf("open {}: file does not exist", path);
  std::string prefix;
  if (!isTop(path)) {
    prefix.assign(path);
    prefix.push_back('/');
  }
  std::vector<EmbeddedEntry> out;
  auto it = std::lower_bound(files_.begin(), files_.end(), prefix,
                             [](const EmbeddedFile& f, const std::string& p) { return f.path < p; });
  for (; it != files_.end() && it->path.starts_with(prefix); ++it) {
    const std::string_view rest = it->path.substr(prefix.size());
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) {
      out.push_back(EmbeddedEntry{it->path, rest, false, it->data});
    } else {
      const std::string_view dirPath = it->path.substr(0, prefix.size() + slash);
      if (out.empty() || out.back().path != dirPath) out.push_back(EmbeddedEntry{dirPath, rest.substr(0, slash), true, {}});
    }
  }
  // Files sort by full path, which can put "a.txt" before the folder "a"; order by name.
  std::stable_sort(out.begin(), out.end(), [](const EmbeddedEntry& a, const EmbeddedEntry& b) { return a.name < b.name; });
  // A folder can appear more than once when its files are interleaved with other names
  // ("a/x", "a.txt", "a/y" cannot happen in byte order, so one entry per folder remains).
  out.erase(std::unique(out.begin(), out.end(),
                        [](const EmbeddedEntry& a, const EmbeddedEntry& b) { return a.isDir && b.isDir && a.path == b.path; }),
            out.end());
  return out;
}

Status EmbeddedTree::walk(std::string_view root,
                          const std::function<Result<WalkStep>(const EmbeddedEntry&)>& visit) const {
  const bool top = isTop(root);
  EmbeddedEntry rootEntry;
  if (top) {
    rootEntry = EmbeddedEntry{".", ".", true, {}};
  } else if (isDir(root)) {
    rootEntry = EmbeddedEntry{root, baseName(root), true, {}};
  } else {
    VORN_ASSIGN_OR_RETURN(auto data, read(root));
    rootEntry = EmbeddedEntry{root, baseName(root), false, std::move(data)};
  }
  // Returns SkipDir to the caller when a file asks to skip the rest of its folder.
  std::function<Result<WalkStep>(const EmbeddedEntry&)> walkEntry = [&](const EmbeddedEntry& e) -> Result<WalkStep> {
    auto step = visit(e);
    if (!step) return step;
    if (!e.isDir) return *step;
    if (*step == WalkStep::SkipDir) return WalkStep::Continue;
    VORN_ASSIGN_OR_RETURN(const auto children, readDir(e.path));
    for (const auto& child : children) {
      auto r = walkEntry(child);
      if (!r) return r;
      if (*r == WalkStep::SkipDir) break;  // a file skipped the rest of this folder
    }
    return WalkStep::Continue;
  };
  VORN_TRY(walkEntry(rootEntry));
  return {};
}

}  // namespace ferno
