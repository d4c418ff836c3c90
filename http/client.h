#pragma once
// One HTTP exchange with the API: base URL, request building, the client with its transport stack
// (debug over retry over the base connection), and the logical exchange with the one-time credential
// refresh after a 401.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/body_encoding.h"
#include "http/client_options.h"
#include "support/context.h"
#include "http/header.h"
#include "http/request.h"
#include "support/error.h"

namespace ferno::http {

// A successful response (status 200 to 299). Its body is empty when the options' BodySink took it.
struct RawResult {
  std::string Body;
  int StatusCode = 0;
  ferno::http::Header Header;
  // The URL of the request that answered (after any redirects): what a relative Location names
  // a target against.
  std::string URL;
};

// "https://" + host unless it begins with "http://" or "https://", trailing slashes removed;
// "empty hostname" for a blank host.
Result<std::string> BaseURL(std::string_view host);

// The request with credential, Accept, User-Agent, Content-Type and then the extra headers.
Result<Request> newRequest(const Context& ctx, std::string_view method, std::string_view url,
                           const std::optional<std::string>& bytes, std::string_view contentType,
                           const ClientOptions& options);

struct ResolvedRequest {
  Request request;
  std::optional<std::string> body;  // the encoded body (also in request.body)
  std::string contentType;
};

// BaseURL + encodeRequestBody + newRequest: the request exactly as a real call would send it.
Result<ResolvedRequest> resolveRequest(const Context& ctx, std::string_view host, std::string_view method,
                                       std::string_view path, const BodyValue& body,
                                       const ClientOptions& options);

// A client: a transport stack plus the time limit of one call and the redirect rule.
class Client {
 public:
  Client(std::shared_ptr<Transport> transport, std::chrono::nanoseconds timeout,
         std::vector<std::string> credentialHeaders, bool followRedirects = true);
  // Sends the request, following up to kMaxRedirects redirects (none when the client does not follow
  // them: the redirect itself is the answer); the time limit covers everything.
  Result<Response> Do(const Request& request) const;

  static constexpr int kMaxRedirects = 10;
  const std::shared_ptr<Transport>& transport() const { return transport_; }
  std::chrono::nanoseconds timeout() const { return timeout_; }

 private:
  std::shared_ptr<Transport> transport_;
  std::chrono::nanoseconds timeout_;
  std::vector<std::string> credentialHeaders_;
  bool followRedirects_;
};

Client HTTPClient(const ClientOptions& options);

// The options with a base transport of their own when they name none: every exchange made with the
// result (pages, polls, retries, the repeat after a 401) then goes over one connection per origin,
// with its TLS session, closed when the last copy of the options is gone.
ClientOptions withOwnTransport(ClientOptions options);

// One client call without the refresh: RawResult for 2xx, an HTTPError for any other status.
Result<RawResult> doRawFullOnce(const Request& request, const ClientOptions& options);

// As resolveRequest, to a whole URL in place of the host's base URL and a path.
Result<ResolvedRequest> resolveRequestAt(const Context& ctx, std::string_view url, std::string_view method,
                                         const BodyValue& body, const ClientOptions& options);

// One logical exchange with the refresh after a 401, to a whole URL.
Result<RawResult> DoRawFullAt(const Context& ctx, std::string_view url, std::string_view method,
                              const BodyValue& body, const ClientOptions& options);

// One logical exchange with the refresh after a 401.
Result<RawResult> DoRawFull(const Context& ctx, std::string_view host, std::string_view method,
                            std::string_view path, const BodyValue& body, const ClientOptions& options);

// As DoRawFull, returning only the body. On an HTTP error status the error is returned and, when
// `errorBody` is given, the error's body is stored there.
Result<std::string> DoRaw(const Context& ctx, std::string_view host, std::string_view method,
                          std::string_view path, const BodyValue& body, const ClientOptions& options,
                          std::string* errorBody = nullptr);

}  // namespace ferno::http
