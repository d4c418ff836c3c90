#include "http/client.h"

#include <fmt/format.h>

#include "http/curl_transport.h"
#include "http/debug.h"
#include "http/http_error.h"
#include "http/redact.h"
#include "http/retry.h"
#include "http/url.h"
#include "support/text.h"

namespace ferno::http {
namespace {

constexpr std::chrono::seconds defaultTimeout{30};

// Accepts only the characters HTTP allows in a method token, so a space or line break cannot get
// into the request line. OR-ing with 0x20 folds capitals onto small letters: 'G' (0x47) becomes
// 'g' (0x67).
bool validMethod(std::string_view m) {
  if (m.empty()) return false;
  for (unsigned char c : m) {
    bool ok = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ||
              std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// The default value means the response is final and goes back to the caller.
struct RedirectStep {
  bool follow = false;
  std::string method;
  bool keepBody = false;
};

// 301, 302 and 303 go on with GET (HEAD stays HEAD) and without the body; 307 and 308 repeat the
// method and the body.
RedirectStep redirectBehavior(const std::string& method, int status) {
  switch (status) {
    case 301: case 302: case 303:
      return {true, method == "GET" || method == "HEAD" ? method : "GET", false};
    case 307: case 308:
      return {true, method, true};
    default:
      return {};
  }
}

}  // namespace

// Trailing slashes are removed because resolveRequest appends the path as it stands; the path has
// to bring its own leading slash.
Result<std::string> BaseURL(std::string_view host) {
  std::string h(trimSpace(host));
  if (h.empty()) return fail("empty hostname");
  if (!h.starts_with("http://") && !h.starts_with("https://")) h = "https://" + h;
  while (!h.empty() && h.back() == '/') h.pop_back();
  return h;
}

// The order of the header writes decides who wins: the credential goes in first and
// options.Headers last, so a caller's entry can replace the credential, Accept, User-Agent or
// Content-Type. Method and URL are checked before the applier runs, and the applier sees a request
// that already has its URL and body.
Result<Request> newRequest(const Context& ctx, std::string_view method, std::string_view url,
                           const std::optional<std::string>& bytes, std::string_view contentType,
                           const ClientOptions& options) {
  Request req;
  req.ctx = ctx;
  req.method = method.empty() ? "GET" : std::string(method);
  if (!validMethod(req.method)) return failf("invalid method \"{}\"", req.method);
  VORN_TRY(checkURL(url));
  req.url = std::string(url);
  req.body = bytes;
  req.bodySink = options.BodySink;
  if (options.Auth) {
    if (auto applied = options.Auth->Apply(req); !applied) return fail(wrap(applied.error(), "apply auth"));
  }
  req.header.set("Accept", options.Accept.empty() ? std::string("application/json") : options.Accept);
  if (!options.UserAgent.empty()) req.header.set("User-Agent", options.UserAgent);
  if (!contentType.empty()) req.header.set("Content-Type", std::string(contentType));
  for (const auto& [name, value] : options.Headers) req.header.set(name, value);
  return req;
}

Result<ResolvedRequest> resolveRequest(const Context& ctx, std::string_view host, std::string_view method,
                                       std::string_view path, const BodyValue& body,
                                       const ClientOptions& options) {
  auto base = BaseURL(host);
  if (!base) return fail(base.error());
  return resolveRequestAt(ctx, *base + std::string(path), method, body, options);
}

Result<ResolvedRequest> resolveRequestAt(const Context& ctx, std::string_view url, std::string_view method,
                                         const BodyValue& body, const ClientOptions& options) {
  auto encoded = encodeRequestBody(body);
  if (!encoded) return fail(encoded.error());
  auto req = newRequest(ctx, method, url, encoded->bytes, encoded->contentType, options);
  if (!req) return fail(req.error());
  return ResolvedRequest{std::move(*req), std::move(encoded->bytes), std::move(encoded->contentType)};
}

Client::Client(std::shared_ptr<Transport> transport, std::chrono::nanoseconds timeout,
               std::vector<std::string> credentialHeaders, bool followRedirects)
    : transport_(std::move(transport)),
      timeout_(timeout),
      credentialHeaders_(std::move(credentialHeaders)),
      followRedirects_(followRedirects) {}

Result<Response> Client::Do(const Request& request) const {
  Request current = request;
  if (timeout_ > std::chrono::nanoseconds::zero())
    current.ctx = request.ctx.withDeadline(request.ctx.now() +
                                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout_));
  const std::string from = origin(request.url);
  for (int redirects = 0;; ++redirects) {
    auto response = transport_->roundTrip(current);
    if (!response) return response;
    auto step = redirectBehavior(current.method, response->statusCode);
    std::string location = response->header.get("Location");
    if (!followRedirects_ || !step.follow || location.empty()) {
      response->url = current.url;
      return response;
    }
    if (redirects >= kMaxRedirects) return failf("stopped after {} redirects", kMaxRedirects);
    auto target = resolveReference(current.url, location);
    if (!target) return fail(target.error());

    Request next;
    next.ctx = current.ctx;
    next.method = step.method;
    next.url = std::move(*target);
    next.header = request.header;
    next.bodySink = request.bodySink;
    if (step.keepBody) {
      next.body = request.body;
    } else {
      next.header.del("Content-Type");
    }
    // Credentials belong to the origin they were given for: another scheme, host or port gets none of
    // them, so an https answer pointing to http never sends a credential in clear text.
    if (origin(next.url) != from || from.empty()) {
      for (const char* name : {"Authorization", "Proxy-Authorization", "Www-Authenticate", "Cookie", "Cookie2"})
        next.header.del(name);
      for (const auto& name : credentialHeaders_) next.header.del(name);
    }
    current = std::move(next);
  }
}

// Builds the transport stack from the inside out: the supplied or curl transport, then retries,
// then tracing. Client sits on top, so each redirect hop passes through all the layers.
Client HTTPClient(const ClientOptions& options) {
  std::vector<std::string> credentialHeaders;
  if (options.Auth) credentialHeaders = options.Auth->credentialHeaders();
  std::shared_ptr<Transport> transport =
      options.Transport ? options.Transport : newCurlTransport(options.Insecure, options.MaxResponseBytes);
  // Zero means the default of 3 retries, a positive number is used as given, and a negative one
  // leaves the retry layer out.
  if (options.Retries >= 0) {
    int maxRetries = options.Retries == 0 ? 3 : options.Retries;
    transport = std::make_shared<retryTransport>(std::move(transport), maxRetries, options.Debug,
                                                 options.Retries == 0, options.DebugOut);
  }
  // The credential names are copied here because the Client takes the original list by move below.
  if (options.Debug) transport = std::make_shared<debugTransport>(std::move(transport), credentialHeaders, options.DebugOut);
  // Only zero selects the 30-second default; a negative timeout passes through and makes Do set no
  // deadline.
  auto timeout = options.Timeout == std::chrono::nanoseconds::zero() ? std::chrono::nanoseconds(defaultTimeout)
                                                                     : options.Timeout;
  return Client(std::move(transport), timeout, std::move(credentialHeaders), options.FollowRedirects);
}

Result<RawResult> doRawFullOnce(const Request& request, const ClientOptions& options) {
  auto response = HTTPClient(options).Do(request);
  if (!response) {
    const Error& cause = response.error();
    return fail(Error(fmt::format("{} {}: {}", request.method, redactURL(request.url), cause.text()), {cause}));
  }
  if (response->bodyError) return fail(wrap(*response->bodyError, "read response"));
  if (response->statusCode >= 200 && response->statusCode <= 299)
    return RawResult{std::move(response->body), response->statusCode, std::move(response->header),
                     std::move(response->url)};
  return fail(makeHTTPError(HTTPError{request.method, request.url, response->statusCode, std::move(response->body)}));
}

ClientOptions withOwnTransport(ClientOptions options) {
  if (!options.Transport) options.Transport = newCurlTransport(options.Insecure, options.MaxResponseBytes);
  return options;
}

Result<RawResult> DoRawFull(const Context& ctx, std::string_view host, std::string_view method,
                            std::string_view path, const BodyValue& body, const ClientOptions& options) {
  auto base = BaseURL(host);
  if (!base) return fail(base.error());
  return DoRawFullAt(ctx, *base + std::string(path), method, body, options);
}

Result<RawResult> DoRawFullAt(const Context& ctx, std::string_view url, std::string_view method,
                              const BodyValue& body, const ClientOptions& given) {
  // The repeat after a 401 goes over the connection of the first request.
  const ClientOptions options = withOwnTransport(given);
  auto resolved = resolveRequestAt(ctx, url, method, body, options);
  if (!resolved) return fail(resolved.error());
  auto result = doRawFullOnce(resolved->request, options);
  if (result) return result;
  const auto* httpErr = find<HTTPError>(result.error());
  if (!httpErr || httpErr->Status != 401 || !options.RefreshAuth) return result;

  auto fresh = options.RefreshAuth(ctx);
  if (!fresh) return fail(wrap(fresh.error(), "refresh auth after 401"));
  ClientOptions again = options;
  again.Auth = std::move(*fresh);
  again.RefreshAuth = nullptr;
  auto retry = newRequest(ctx, resolved->request.method, resolved->request.url, resolved->body,
                          resolved->contentType, again);
  if (!retry) return fail(retry.error());
  return doRawFullOnce(*retry, again);
}

Result<std::string> DoRaw(const Context& ctx, std::string_view host, std::string_view method,
                          std::string_view path, const BodyValue& body, const ClientOptions& options,
                          std::string* errorBody) {
  auto result = DoRawFull(ctx, host, method, path, body, options);
  if (result) return std::move(result->Body);
  if (errorBody) {
    if (const auto* httpErr = find<HTTPError>(result.error())) *errorBody = httpErr->Body;
  }
  return fail(result.error());
}

}  // namespace ferno::http
