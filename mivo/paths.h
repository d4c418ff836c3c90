#pragma once
// Path helpers of the installer: lexical joining and the existence test used by detection.
#include <string>
#include <string_view>

namespace mivo {

// Joins the non-empty elements with "/" and cleans the result lexically: repeated separators
// collapse, "." elements vanish, ".." removes the element before it ("/.." stays "/"). All empty
// gives "".
std::string joinPath(std::string_view a, std::string_view b);

// The lexically shortest form of `path`: as joinPath, with "." for an empty result.
std::string cleanPath(std::string_view path);

// The text without "/" at either end.
std::string_view trimSlashes(std::string_view s);

// Whether something is at `path` (a link is followed). Only a failure that says the path does not
// exist counts as absent; any other failure (permission denied) counts as present.
bool exists(const std::string& path);

}  // namespace mivo
