#pragma once
// URL checks and redirect targets, on libcurl's URL parser (which needs no global initialisation).
#include <string>
#include <string_view>

#include "support/error.h"

namespace ferno::http {

// Fails with "parse %q: <reason>" when the URL is not an absolute URL libcurl can use.
Status checkURL(std::string_view url);
// The absolute URL that `location` names relative to `base`.
Result<std::string> resolveReference(std::string_view base, std::string_view location);
// "scheme://host:port" with the scheme's default port filled in, scheme and host in lower case; ""
// when the URL does not parse.
std::string origin(std::string_view url);

// The parts of an absolute URL that decide where a request goes.
struct URLParts {
  std::string scheme;        // lower case
  std::string host;          // lower case
  std::string port;          // the scheme's default (80, 443) when the URL names none
  std::string pathAndQuery;  // "/a/b?x=1"; "/" for an empty path
};
// Fails with "parse %q: <reason>" as checkURL does.
Result<URLParts> splitURL(std::string_view url);

// Whether a host (as URLParts gives it) names this machine's loopback interface: "localhost" and
// names below it, 127.0.0.0/8, and [::1].
bool isLoopbackHost(std::string_view host);

}  // namespace ferno::http
