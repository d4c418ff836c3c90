#pragma once
// URI references resolved against a base URI by the rules of RFC 3986, section 5: the answer's
// Location names a target relative to the request that got the answer, never text to append.
#include <optional>
#include <string>
#include <string_view>

namespace ferno::http {

// The five components of a URI reference; an absent component differs from an empty one
// ("http://a/b?" has an empty query, "http://a/b" none).
struct URIReference {
  std::optional<std::string> scheme;
  std::optional<std::string> authority;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// Splits a reference into its components (RFC 3986, appendix B). A scheme is taken only where the
// text before the first ":" is a scheme name (a letter, then letters, digits, "+", "-", "."), so
// ":9000@h/p" or "a b:c" are relative paths.
URIReference parseURIReference(std::string_view text);

// The components written back as one text (RFC 3986, section 5.3).
std::string recomposeURI(const URIReference& uri);

// The path with its "." and ".." segments applied (RFC 3986, section 5.2.4).
std::string removeDotSegments(std::string_view path);

// The target that `reference` names relative to `base` (RFC 3986, section 5.2.2, strict: a
// reference with a scheme of its own is taken whole). `base` should be absolute; its fragment is
// ignored.
std::string resolveURIReference(std::string_view base, std::string_view reference);

}  // namespace ferno::http
