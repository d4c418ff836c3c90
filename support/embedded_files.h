#pragma once
// Read-only file trees compiled into the program with vorn_embed_tree(<target> <name> <folder>).
//
// The build generates the header "embedded/<name>.h" declaring `const ferno::EmbeddedTree&
// ferno::embedded::<name>();`, which returns the tree of every file below <folder>, with paths
// relative to it, "/"-separated.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace ferno {

struct EmbeddedFile {
  std::string_view path;  // relative, "/"-separated, no "." or ".." elements
  std::string_view data;
};

struct EmbeddedEntry {
  std::string_view path;  // "." for the top of the tree
  std::string_view name;  // last path element ("." for the top)
  bool isDir = false;
  std::string_view data;  // file contents; empty for a folder
};

// What a walk does after visiting an entry.
enum class WalkStep { Continue, SkipDir };

class EmbeddedTree {
 public:
  // `files` need not be sorted; the tree keeps a sorted copy of the list (the bytes are not copied).
  explicit EmbeddedTree(std::span<const EmbeddedFile> files);

  // Whether `path` names a file or a folder ("." is the top, always present).
  bool exists(std::string_view path) const;
  bool isDir(std::string_view path) const;
  // A file's bytes; fails with "open <path>: file does not exist" for a missing file or a folder.
  Result<std::string_view> read(std::string_view path) const;
  // The names directly inside a folder, folders and files, in ascending byte order.
  Result<std::vector<EmbeddedEntry>> readDir(std::string_view path) const;
  // Visits `root` and everything below it depth-first, the entries of each folder in ascending byte
  // order of their names. SkipDir on a folder skips its contents (on a file: the rest of its folder).
  // The first error from `visit` ends the walk and is returned. A missing root fails as read() does.
  Status walk(std::string_view root,
              const std::function<Result<WalkStep>(const EmbeddedEntry&)>& visit) const;

  // Permission bits reported for every file of a compiled-in tree.
  static constexpr unsigned kFileMode = 0444;

 private:
  std::vector<EmbeddedFile> files_;  // sorted by path
};

}  // namespace ferno
