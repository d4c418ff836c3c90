#pragma once
// A response whose status is outside 200 to 299, carried as the typed payload of an Error so callers
// can find<HTTPError>(err) anywhere in a chain.
#include <string>

#include "support/error.h"

namespace ferno::http {

struct HTTPError {
  std::string Method;  // as sent
  std::string URL;     // full request URL including the query string
  int Status = 0;
  std::string Body;  // all response bytes

  // "%s %s: HTTP %d: %s": the body cut to 200 bytes with "…" appended when longer, then trimmed.
  std::string message() const;
};

// The Error carrying `e` as its payload, with e.message() as its text.
Error makeHTTPError(HTTPError e);

}  // namespace ferno::http
