#include "http/url.h"

#include <memory>

#include <curl/curl.h>
#include <fmt/format.h>

#include "http/ascii_case.h"
#include "support/quote.h"

namespace ferno::http {
namespace {

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

std::string part(CURLU* u, CURLUPart which, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(u, which, &text, flags) != CURLUE_OK || !text) return "";
  std::string out(text);
  curl_free(text);
  return out;
}

}  // namespace

Status checkURL(std::string_view url) {
  UrlHandle u(curl_url());
  if (!u) return fail("allocate URL parser");
  std::string text(url);
  if (text.find('\0') != std::string::npos) return failf("parse {}: invalid control character in URL", quote(url));
  CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return failf("parse {}: {}", quote(url), asciiLower(curl_url_strerror(rc)));
  return {};
}

Result<std::string> resolveReference(std::string_view base, std::string_view location) {
  UrlHandle u(curl_url());
  if (!u) return fail("allocate URL parser");
  std::string b(base), loc(location);
  if (curl_url_set(u.get(), CURLUPART_URL, b.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      loc.find('\0') != std::string::npos)
    return failf("failed to parse Location header {}", quote(location));
  CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, loc.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK)
    return failf("failed to parse Location header {}: {}", quote(location), asciiLower(curl_url_strerror(rc)));
  std::string out = part(u.get(), CURLUPART_URL, 0);
  if (out.empty()) return failf("failed to parse Location header {}", quote(location));
  return out;
}

std::string hostPort(std::string_view url) {
  UrlHandle u(curl_url());
  if (!u) return "";
  std::string text(url);
  if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return "";
  std::string host = part(u.get(), CURLUPART_HOST, 0);
  std::string port = part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (host.empty()) return "";
  return asciiLower(host) + ":" + port;
}

}  // namespace ferno::http
