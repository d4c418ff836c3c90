#include "http/http_error.h"

#include <fmt/format.h>

#include "http/redact.h"
#include "support/text.h"

namespace ferno::http {

std::string HTTPError::message() const {
  // A server may repeat a secret in its error answer: masked first, then cut, so that the cut cannot
  // hide a sensitive name from the masking. The cut counts bytes and may split a multi-byte character.
  std::string text = redactDebugBody("", Body);
  if (text.size() > 200) text = text.substr(0, 200) + "\xE2\x80\xA6";
  return fmt::format("{} {}: HTTP {}: {}", Method, redactURL(URL), Status, trimSpace(text));
}

Error makeHTTPError(HTTPError e) {
  std::string text = e.message();
  return Error::typed(std::move(e), std::move(text));
}

}  // namespace ferno::http
