/*
 * Splits URI references into components, resolves one against a base and writes the result back as
 * text, by string work alone. resolveURIReference drives the rest: it parses both texts, picks
 * each component from the reference or the base, merges and cleans the path, and recomposes.
 * Whether a component is present, and not whether it is empty, decides these choices, so the
 * optionals must not be reduced to plain strings.
 */
#include "http/uri_reference.h"

namespace ferno::http {
namespace {

bool isSchemeName(std::string_view s) {
  if (s.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(s[0])) return false;
  for (char c : s.substr(1))
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// Drops the last segment of `out` and the "/" before it (nothing when there is no "/").
void dropLastSegment(std::string& out) {
  auto slash = out.rfind('/');
  out.resize(slash == std::string::npos ? 0 : slash);
}

// Merges a relative path with the base's (RFC 3986, section 5.2.3).
std::string mergePaths(const URIReference& base, std::string_view path) {
  if (base.authority && base.path.empty()) return "/" + std::string(path);
  auto slash = base.path.rfind('/');
  if (slash == std::string::npos) return std::string(path);
  // Everything after the base's last "/" gives way: "/a/b" with "c" becomes "/a/c".
  return base.path.substr(0, slash + 1) + std::string(path);
}

}  // namespace

URIReference parseURIReference(std::string_view text) {
  URIReference out;
  // The fragment has to come off first, because a "?" after "#" belongs to it: "a#b?c" has no
  // query. The query goes next, so that a ":" or "/" inside it is not taken for a scheme or path.
  if (auto hash = text.find('#'); hash != std::string_view::npos) {
    out.fragment = std::string(text.substr(hash + 1));
    text = text.substr(0, hash);
  }
  if (auto question = text.find('?'); question != std::string_view::npos) {
    out.query = std::string(text.substr(question + 1));
    text = text.substr(0, question);
  }
  if (auto colon = text.find(':'); colon != std::string_view::npos) {
    std::string_view name = text.substr(0, colon);
    if (name.find('/') == std::string_view::npos && isSchemeName(name)) {
      out.scheme = std::string(name);
      text = text.substr(colon + 1);
    }
  }
  if (text.starts_with("//")) {
    text.remove_prefix(2);
    auto end = text.find('/');
    if (end == std::string_view::npos) end = text.size();
    out.authority = std::string(text.substr(0, end));
    text = text.substr(end);
  }
  out.path = std::string(text);
  return out;
}

std::string recomposeURI(const URIReference& uri) {
  std::string out;
  if (uri.scheme) out += *uri.scheme + ":";
  if (uri.authority) out += "//" + *uri.authority;
  out += uri.path;
  if (uri.query) out += "?" + *uri.query;
  if (uri.fragment) out += "#" + *uri.fragment;
  return out;
}

// Moves segments from `in` to `out`, and each pass shortens `in`, so the loop ends. With
// "/a/b/../c", `out` grows to "/a/b", "/../" drops it back to "/a", and "/c" makes "/a/c". A ".."
// with nothing left to drop is ignored.
std::string removeDotSegments(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  while (!in.empty()) {
    if (in.starts_with("../")) {
      in.remove_prefix(3);
    } else if (in.starts_with("./")) {
      in.remove_prefix(2);
    } else if (in.starts_with("/./")) {
      // Two characters go and not three, since the second "/" begins the next segment.
      in.remove_prefix(2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.starts_with("/../")) {
      in.remove_prefix(3);
      dropLastSegment(out);
    } else if (in == "/..") {
      in = "/";
      dropLastSegment(out);
    } else if (in == "." || in == "..") {
      in = {};
    } else {
      // The first segment, with its leading "/" if any, up to the next "/".
      auto end = in.find('/', in.starts_with('/') ? 1 : 0);
      if (end == std::string_view::npos) end = in.size();
      out.append(in.substr(0, end));
      in.remove_prefix(end);
    }
  }
  return out;
}

std::string resolveURIReference(std::string_view baseText, std::string_view referenceText) {
  const URIReference base = parseURIReference(baseText);
  const URIReference r = parseURIReference(referenceText);
  URIReference t;
  if (r.scheme) {
    t.scheme = r.scheme;
    t.authority = r.authority;
    t.path = removeDotSegments(r.path);
    t.query = r.query;
  } else {
    if (r.authority) {
      t.authority = r.authority;
      t.path = removeDotSegments(r.path);
      t.query = r.query;
    } else {
      if (r.path.empty()) {
        t.path = base.path;
        t.query = r.query ? r.query : base.query;
      } else {
        t.path = removeDotSegments(r.path.starts_with('/') ? r.path : mergePaths(base, r.path));
        t.query = r.query;
      }
      t.authority = base.authority;
    }
    t.scheme = base.scheme;
  }
  t.fragment = r.fragment;
  return recomposeURI(t);
}

}  // namespace ferno::http
