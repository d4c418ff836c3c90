#include "http/http_error.h"

#include <fmt/format.h>

#include "http/redact.h"
#include "support/text.h"

namespace ferno::http {

std::string HTTPError::message() const {
  // The cut counts bytes and may split a multi-byte character; that is accepted.
  std::string text = Body.size() > 200 ? Body.substr(0, 200) + "\xE2\x80\xA6" : Body;
  return fmt::format("{} {}: HTTP {}: {}", Method, redactURL(URL), Status, trimSpace(text));
}

Error makeHTTPError(HTTPError e) {
  std::string text = e.message();
  return Error::typed(std::move(e), std::move(text));
}

}  // namespace ferno::http
