#pragma once
// One segment of a URL path, escaped so that it stays one segment whatever it holds.
#include <string>
#include <string_view>

namespace ferno {

// Letters, digits and - _ . ~ $ & + : = @ stay; every other byte becomes %XX (upper-case hex).
// A segment of only "." or ".." is written "%2E" or "%2E%2E", so it always stays one segment.
std::string escapePathSegment(std::string_view segment);

}  // namespace ferno
