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
// "host:port" with the scheme's default port filled in and the host in lower case; "" when the URL
// does not parse.
std::string hostPort(std::string_view url);

}  // namespace ferno::http
