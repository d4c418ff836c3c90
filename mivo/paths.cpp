/*
 * Works on paths as text, with one function that asks the file system. joinPath glues two parts
 * and hands them to cleanPath, which keeps a stack of elements. The text helpers do not resolve
 * links.
 */
#include "mivo/paths.h"

#include <cerrno>
#include <vector>

#include <sys/stat.h>

namespace mivo {

std::string cleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == ".") {
      // dropped
    } else if (part == "..") {
      // An earlier name is cancelled; otherwise ".." is kept in a relative path and dropped at the
      // root: "a/../../b" gives "../b", "/a/../../b" gives "/b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out.empty() ? "." : out;
}

std::string joinPath(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return "";
  if (a.empty()) return cleanPath(b);
  if (b.empty()) return cleanPath(a);
  // A leading "/" in b doesn't restart the path: "a" and "/b" make "a//b", cleaned to "a/b".
  std::string joined(a);
  joined += '/';
  joined += b;
  return cleanPath(joined);
}

std::string_view trimSlashes(std::string_view s) {
  while (!s.empty() && s.front() == '/') s.remove_prefix(1);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

bool exists(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  return errno != ENOENT;
}

}  // namespace mivo
