// A 202's Location against the URL of the request that answered: the first line is that URL, the
// rest the Location value. Whatever the reference, a poll it allows stays on the base's origin, and
// a resolved path holds no dot segments.
#include <cstdlib>
#include <string>

#include "http/uri_reference.h"
#include "http/url.h"
#include "runtime/poll.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ferno;
  auto [answered, location] = fuzz::splitOnce(fuzz::asText(data, size), '\n');

  const std::string target = http::resolveURIReference(answered, location);
  const http::URIReference parts = http::parseURIReference(target);
  // (An empty reference keeps the base's path as it is, dot segments included.)
  const http::URIReference reference = http::parseURIReference(location);
  // (The answering URL is absolute: against a relative base a first segment such as "S:x" would
  // read back as a scheme, which the standard leaves to the writer of the reference.)
  const bool absoluteBase = http::parseURIReference(answered).scheme.has_value();
  const bool ownPath = absoluteBase && (!reference.path.empty() || reference.authority || reference.scheme);
  if (ownPath && http::removeDotSegments(parts.path) != parts.path) std::abort();
  // A target is a resolved reference too: resolving it again against the same base changes nothing.
  if (ownPath && parts.scheme && http::resolveURIReference(answered, target) != target) std::abort();

  auto base = http::splitURL(answered);
  if (!base) return 0;
  const std::string baseURL = http::origin(answered);
  auto polled = runtime::pollingURL(answered, answered, location);
  if (!polled) return 0;
  if (http::origin(*polled) != baseURL) std::abort();
  return 0;
}
