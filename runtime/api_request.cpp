/*
 * Checks the arguments of `api` and turns them into header pairs, query values and a path relative
 * to the base URL. Each parser returns its result or the first error it meets, and nothing here
 * sends a request or keeps state. Credential header names come from the caller, so one check
 * serves both the names known up front and those of the loaded credential. A full URL is reduced
 * to its path only after its origin matches the base URL; query parameters are appended last.
 */
#include "runtime/api_request.h"

#include <algorithm>

#include <fmt/format.h>

#include "http/header.h"
#include "http/redact.h"
#include "http/url.h"
#include "support/ascii.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::runtime {
namespace {

// Written by the transport from the request itself; a value given here would be dropped.
constexpr std::string_view kTransportHeaders[] = {"Host", "Content-Length", "Transfer-Encoding"};

// Ignores ASCII case, as header names do: "authorization" matches "Authorization".
bool namedIn(std::string_view name, const auto& names) {
  return std::any_of(std::begin(names), std::end(names),
                     [&](const auto& other) { return equalFoldAscii(name, other); });
}

Status refuseCredentialHeader(std::string_view name, const std::vector<std::string>& credentialHeaders) {
  if (!namedIn(name, credentialHeaders)) return {};
  return failf("-H {}: the credential header cannot be overridden; it carries the host's stored credential",
               http::canonicalHeaderKey(name));
}

// "scheme://" at the start: the argument is a URL, not a path.
bool looksLikeURL(std::string_view text) {
  const auto sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(sep), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
  });
}

// Origins are compared as the parts splitURL returns, not as text, and the path check follows only
// when all three are equal.
Result<std::string> pathOfURL(std::string_view baseURL, std::string_view url) {
  auto base = http::splitURL(baseURL);
  if (!base) return fail(base.error());
  auto target = http::splitURL(url);
  if (!target) return fail(target.error());
  // The error messages below show this redacted form instead of the URL as typed.
  const std::string shown = http::redactURL(url);
  const std::string origin = base->scheme + "://" + base->host + ":" + base->port;
  if (target->scheme != base->scheme || target->host != base->host || target->port != base->port)
    return failf("{} is not on the resolved host {}; pass a path, or choose that host with --hostname", quote(shown),
                 origin);
  // A base URL with a path of its own ("https://gw/admin"): the URL must lie under it.
  std::string_view prefix = base->pathAndQuery;
  // A base without a path of its own removes nothing, so the leading "/" stays.
  if (prefix == "/") return target->pathAndQuery;
  std::string_view path = target->pathAndQuery;
  // The prefix must end at a path boundary. With base path "/admin", "/admin/keys" gives "/keys"
  // and "/admin?x=1" gives "?x=1", while "/administrator" is refused.
  if (!path.starts_with(prefix) || (path.size() > prefix.size() && path[prefix.size()] != '/' &&
                                    path[prefix.size()] != '?'))
    return failf("{} is not under the resolved host's base URL {}", quote(shown), http::redactURL(baseURL));
  return std::string(path.substr(prefix.size()));
}

}  // namespace

Result<APIHeader> parseAPIHeader(std::string_view text, const std::vector<std::string>& credentialHeaders) {
  const auto colon = text.find(':');
  std::string_view name = trimAsciiSpace(text.substr(0, colon));
  // Searches the untrimmed text, so a line break at either end counts too. It runs before the
  // other checks, whose messages quote parts of the text.
  if (text.find_first_of("\r\n") != std::string_view::npos) {
    // The name alone, and only when it is one: the value may be a secret.
    if (colon != std::string_view::npos && http::isHeaderName(name))
      return failf("-H {}: CR and LF are not allowed in a header", name);
    return fail("-H: CR and LF are not allowed in a header");
  }
  if (colon == std::string_view::npos) return failf("-H {}: expected 'Name: value'", quote(text));
  if (!http::isHeaderName(name)) return failf("-H: {} is not a header name", quote(name));
  VORN_TRY(refuseCredentialHeader(name, credentialHeaders));
  if (namedIn(name, kTransportHeaders))
    return failf("-H {}: this header is written from the request itself and cannot be set",
                 http::canonicalHeaderKey(name));
  // Only the first colon splits: "X-Time: 10:30" keeps the value "10:30", and "X-A:" gives an
  // empty one.
  return APIHeader{std::string(name), std::string(trimAsciiSpace(text.substr(colon + 1)))};
}

Status refuseCredentialHeaders(const std::vector<APIHeader>& headers,
                               const std::vector<std::string>& credentialHeaders) {
  for (const APIHeader& header : headers) VORN_TRY(refuseCredentialHeader(header.name, credentialHeaders));
  return {};
}

Result<http::FormValues> parseAPIParams(const std::vector<std::string>& entries) {
  http::FormValues params;
  for (const std::string& entry : entries) {
    // The first "=" splits, so "q=a=b" is key "q" with value "a=b". "q=" is accepted with an empty
    // value; "=b" is refused. A repeated key collects its values.
    const auto eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) return failf("-p {}: expected key=value", quote(entry));
    params[entry.substr(0, eq)].push_back(entry.substr(eq + 1));
  }
  return params;
}

Result<std::string> apiRequestPath(std::string_view baseURL, std::string_view pathOrURL,
                                   const http::FormValues& params) {
  std::string path;
  if (looksLikeURL(pathOrURL)) {
    auto relative = pathOfURL(baseURL, pathOrURL);
    if (!relative) return fail(relative.error());
    path = std::move(*relative);
  } else if (pathOrURL.starts_with("/")) {
    path = std::string(pathOrURL);
  } else {
    path = "/" + std::string(pathOrURL);
  }
  if (params.empty()) return path;
  // Continues a query the path already has: "/keys?x=1" with limit=10 becomes
  // "/keys?x=1&limit=10", and "/keys" becomes "/keys?limit=10".
  return path + (path.find('?') == std::string::npos ? "?" : "&") + http::encodeForm(params);
}

}  // namespace ferno::runtime
