/*
 * Checks, resolves and splits URLs with the URL parser of the libcurl loaded at run time. Each
 * operation takes a fresh handle from newUrl, sets the URL on it and reads components through
 * part(), so no parser state is shared between calls. URLs quoted in error messages pass through
 * redactURL first, because these texts may carry passwords or tokens. isLoopbackHost stands apart
 * and judges a host by its text, without a name lookup.
 */
#include "http/url.h"

#include <memory>

#include <arpa/inet.h>

#include <fmt/format.h>

#include "http/redact.h"
#include "support/ascii.h"
#include "support/curl_library.h"
#include "support/quote.h"

namespace ferno::http {
namespace {

struct UrlFree {
  // Not owned; the library must outlive every handle, since cleanup calls through this pointer.
  const CurlLibrary* curl;
  void operator()(CURLU* u) const { curl->url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

// A URL parser of the loaded libcurl (reached again through the handle's deleter); fails with the
// library's load error or "allocate URL parser".
Result<UrlHandle> newUrl() {
  VORN_ASSIGN_OR_RETURN(const CurlLibrary* curl, curlLibrary());
  UrlHandle u(curl->url(), UrlFree{curl});
  if (!u) return fail("allocate URL parser");
  return u;
}

// Gives "" both for a component that is absent and for one that could not be read. The text is
// allocated by libcurl, so it is copied and released with the library's own free.
std::string part(const CurlLibrary& curl, CURLU* u, CURLUPart which, unsigned flags) {
  char* text = nullptr;
  if (curl.url_get(u, which, &text, flags) != CURLUE_OK || !text) return "";
  std::string out(text);
  curl.free(text);
  return out;
}

}  // namespace

Status checkURL(std::string_view url) {
  VORN_ASSIGN_OR_RETURN(UrlHandle u, newUrl());
  const CurlLibrary& lib = *u.get_deleter().curl;
  std::string text(url);
  // libcurl takes a C string and would stop at the NUL, so the rest of the text would go
  // unchecked.
  if (text.find('\0') != std::string::npos)
    return failf("parse {}: invalid control character in URL", quote(redactURL(url)));
  // The flag lets URLs pass whose scheme libcurl itself cannot transfer; only the syntax is judged
  // here.
  CURLUcode rc = lib.url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return failf("parse {}: {}", quote(redactURL(url)), asciiLower(lib.url_strerror(rc)));
  return {};
}

Result<std::string> resolveReference(std::string_view base, std::string_view location) {
  VORN_ASSIGN_OR_RETURN(UrlHandle u, newUrl());
  const CurlLibrary& lib = *u.get_deleter().curl;
  std::string b(base), loc(location);
  if (lib.url_set(u.get(), CURLUPART_URL, b.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      loc.find('\0') != std::string::npos)
    return failf("failed to parse Location header {}", quote(redactURL(location)));
  CURLUcode rc = lib.url_set(u.get(), CURLUPART_URL, loc.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK)
    return failf("failed to parse Location header {}: {}", quote(redactURL(location)),
                 asciiLower(lib.url_strerror(rc)));
  std::string out = part(lib, u.get(), CURLUPART_URL, 0);
  if (out.empty()) return failf("failed to parse Location header {}", quote(redactURL(location)));
  return out;
}

std::string origin(std::string_view url) {
  Result<UrlHandle> made = newUrl();
  if (!made) return "";
  UrlHandle u = std::move(*made);
  const CurlLibrary& lib = *u.get_deleter().curl;
  std::string text(url);
  if (lib.url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return "";
  std::string scheme = part(lib, u.get(), CURLUPART_SCHEME, 0);
  std::string host = part(lib, u.get(), CURLUPART_HOST, 0);
  std::string port = part(lib, u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (scheme.empty() || host.empty()) return "";
  return asciiLower(scheme) + "://" + asciiLower(host) + ":" + port;
}

Result<URLParts> splitURL(std::string_view url) {
  // This first parse supplies the NUL check and libcurl's own error wording; its handle is
  // dropped, and the URL is parsed again below with the path kept as written.
  if (auto ok = checkURL(url); !ok) return fail(ok.error());
  VORN_ASSIGN_OR_RETURN(UrlHandle u, newUrl());
  const CurlLibrary& lib = *u.get_deleter().curl;
  std::string text(url);
  // The path as written: dot segments are the server's to interpret.
  if (lib.url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK)
    return failf("parse {}: invalid URL", quote(redactURL(url)));
  URLParts parts;
  parts.scheme = asciiLower(part(lib, u.get(), CURLUPART_SCHEME, 0));
  parts.host = asciiLower(part(lib, u.get(), CURLUPART_HOST, 0));
  parts.port = part(lib, u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  parts.pathAndQuery = part(lib, u.get(), CURLUPART_PATH, 0);
  if (parts.pathAndQuery.empty()) parts.pathAndQuery.assign(1, '/');
  if (std::string query = part(lib, u.get(), CURLUPART_QUERY, 0); !query.empty()) {
    parts.pathAndQuery.push_back('?');
    parts.pathAndQuery.append(query);
  }
  return parts;
}

// Compares names in lower case only, the form splitURL gives its host, and expects the IPv6
// address in brackets.
bool isLoopbackHost(std::string_view host) {
  if (host == "localhost" || host.ends_with(".localhost") || host == "[::1]") return true;
  // Dotted IPv4 with 127 first; anything else (names, other forms) is not taken for loopback.
  const std::string text(host);
  in_addr address{};
  return ::inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace ferno::http
