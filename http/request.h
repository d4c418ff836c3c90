#pragma once
// The request and response records that travel through the transport stack, and the Transport
// interface every layer (debug, retry, base connection) implements.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/context.h"
#include "http/header.h"
#include "support/error.h"

namespace ferno::http {

struct Request {
  Context ctx;
  std::string method;
  std::string url;  // full URL text including the query string
  Header header;
  // Absent: no body. Bodies are held as bytes, so a retry or a redirect can send them again.
  std::optional<std::string> body;
  // When set, the body of a 2xx answer is handed over here piece by piece as it arrives instead of
  // being kept in Response::body (large downloads). A failing sink ends the exchange with its error.
  // Bodies of other answers (redirects, errors) are kept as usual.
  std::function<Status(std::string_view)> bodySink;
};

// The most an answer's body may take in memory once decoded; a larger one ends the exchange with an
// error before memory runs out.
inline constexpr std::size_t kMaxResponseBytes = std::size_t{1} << 30;

struct Response {
  int statusCode = 0;
  std::string status;  // code and reason phrase, "200 OK"
  Header header;
  std::string body;  // read whole
  // The URL of the request that got this answer: the last redirect's target when redirects were
  // followed (set by Client::Do).
  std::string url;
  // Set when the status line and headers arrived but reading the body failed; `body` then holds
  // what arrived.
  std::optional<Error> bodyError;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // One exchange. An error means no response (connection, TLS, time limit, cancelled context).
  virtual Result<Response> roundTrip(const Request& request) = 0;
};

}  // namespace ferno::http
