#include "http/curl_transport.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include <fmt/format.h>

#include "http/status_text.h"
#include "http/transport_failure.h"
#include "support/ascii.h"
#include "support/curl_library.h"
#include "support/quote.h"
#include "support/text.h"

namespace ferno::http {
namespace {

// The library, loaded and globally initialised once, on the first exchange.
Result<const CurlLibrary*> initialisedCurl() {
  auto curl = curlLibrary();
  if (!curl) return curl;
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [&] { code = (*curl)->global_init(CURL_GLOBAL_DEFAULT); });
  if (code != CURLE_OK) return failf("initialise libcurl: {}", (*curl)->easy_strerror(code));
  return curl;
}

// Bodies that announce their length get their buffer in one allocation; the cap keeps a wrong or
// hostile Content-Length from reserving more than any real answer needs (past it the buffer grows).
constexpr std::size_t kMaxReserve = std::size_t{1} << 30;

bool isHeaderNameChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return c != 0 && std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool validHeaderName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return isHeaderNameChar(c); });
}

// No control characters other than horizontal tab: CR or LF would split the header.
bool validHeaderValue(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7F;
  });
}

struct Exchange {
  const Context* ctx = nullptr;
  Response response;
  bool headersDone = false;  // the final status line and its blank line arrived
  bool bodyStarted = false;
  const std::function<Status(std::string_view)>* sink = nullptr;
  std::optional<Error> sinkError;
};

// The announced length of the final answer's body, when it has a usable one.
std::size_t announcedLength(const Header& header) {
  std::string text = header.get("Content-Length");
  if (text.empty() || text.size() > 12) return 0;
  std::size_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n < kMaxReserve ? n : kMaxReserve;
}

// A body of many megabytes is filled once from start to end: large pages take one fault per 2 MB
// instead of one per 4 KB (where the system gives large pages only on request).
void adviseLargeBuffer(std::string& body) {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  if (body.capacity() < 2 * kLargePage) return;
  const auto first = reinterpret_cast<std::uintptr_t>(body.data());
  const std::uintptr_t start = (first + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (first + body.capacity()) & ~(kLargePage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)body;
#endif
}

std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const int code = ex->response.statusCode;
  if (ex->sink && *ex->sink && code >= 200 && code <= 299) {
    if (Status taken = (*ex->sink)(std::string_view(data, size * n)); !taken) {
      ex->sinkError = taken.error();
      return 0;  // ends the transfer
    }
    return size * n;
  }
  std::string& body = ex->response.body;
  if (!ex->bodyStarted) {
    ex->bodyStarted = true;
    // A decoded body is usually longer than the announced (encoded) length; that is only a start.
    body.reserve(std::max(announcedLength(ex->response.header), size * n));
    adviseLargeBuffer(body);
  }
  body.append(data, size * n);
  return size * n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  std::string_view line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  Response& r = ex->response;
  if (line.starts_with("HTTP/")) {
    // A new status line (after an interim 1xx answer) starts the headers afresh.
    r.header = Header();
    ex->headersDone = false;
    auto sp = line.find(' ');
    std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    std::string_view code = rest.substr(0, 3);
    int value = 0;
    for (char c : code) value = c >= '0' && c <= '9' ? value * 10 + (c - '0') : -1000;
    r.statusCode = value;
    std::string_view reason = rest.size() > 3 ? trimSpace(rest.substr(3)) : std::string_view();
    r.status = fmt::format("{} {}", code, reason.empty() ? statusText(value) : reason);
    return size * n;
  }
  if (line.empty()) {
    if (r.statusCode >= 200) ex->headersDone = true;
    return size * n;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return size * n;
  r.header.add(trimSpace(line.substr(0, colon)), std::string(trimSpace(line.substr(colon + 1))));
  return size * n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* ex = static_cast<Exchange*>(user);
  return ex->ctx->cancelled() ? 1 : 0;
}

// libcurl's own message, starting lower case like the rest of the program's messages.
std::string curlMessage(const CurlLibrary& curl, CURLcode code, const char* errbuf) {
  std::string_view text = errbuf[0] ? errbuf : curl.easy_strerror(code);
  return lowerAsciiInitial(std::string(trimTrailingAsciiSpace(text)));
}

TransportFailureKind failureKind(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return TransportFailureKind::DNS;
    case CURLE_COULDNT_CONNECT:
      return TransportFailureKind::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return TransportFailureKind::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return TransportFailureKind::TLS;
    default:
      return TransportFailureKind::Other;
  }
}

// The error of a context that ended before the exchange: a deadline that ran out is a time-out.
Error contextEnded(const Error& err) {
  if (is(err, Context::DeadlineExceeded())) return transportFailure(TransportFailureKind::Timeout, err.text(), {err});
  return err;
}

class CurlTransport final : public Transport {
 public:
  explicit CurlTransport(bool insecure) : insecure_(insecure) {}
  Result<Response> roundTrip(const Request& request) override;

 private:
  bool insecure_;
};

Result<Response> CurlTransport::roundTrip(const Request& request) {
  if (auto live = request.ctx.err(); !live) return fail(contextEnded(live.error()));
  auto loaded = initialisedCurl();
  if (!loaded) return fail(loaded.error());
  const CurlLibrary& curl = **loaded;

  std::unique_ptr<CURL, decltype(curl.easy_cleanup)> easy(curl.easy_init(), curl.easy_cleanup);
  if (!easy) return fail("initialise libcurl handle");
  CURL* h = easy.get();

  // Headers the client computes itself are not taken from the request's header map, so that a stray
  // value cannot break the message framing.
  std::unique_ptr<curl_slist, decltype(curl.slist_free_all)> headers(nullptr, curl.slist_free_all);
  auto addHeader = [&](const std::string& line) { headers.reset(curl.slist_append(headers.release(), line.c_str())); };
  for (const auto& [name, values] : request.header) {
    if (!validHeaderName(name)) return failf("invalid header field name {}", quote(name));
    if (name == "Host" || name == "Content-Length" || name == "Transfer-Encoding") continue;
    for (const auto& v : values) {
      if (!validHeaderValue(v)) return failf("invalid header field value for {}", quote(name));
      // "Name;" is libcurl's spelling of a header with an empty value.
      addHeader(v.empty() ? name + ";" : name + ": " + v);
    }
  }
  // Leave out what libcurl would add on its own.
  if (!request.header.has("Accept")) addHeader("Accept:");
  if (!request.header.has("Content-Type")) addHeader("Content-Type:");
  addHeader("Expect:");

  Exchange ex;
  ex.ctx = &request.ctx;
  ex.sink = &request.bodySink;
  char errbuf[CURL_ERROR_SIZE] = {0};

  curl.easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl.easy_setopt(h, CURLOPT_PROXY, "");
  curl.easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
  curl.easy_setopt(h, CURLOPT_WRITEDATA, &ex);
  curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
  curl.easy_setopt(h, CURLOPT_HEADERDATA, &ex);
  curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl.easy_setopt(h, CURLOPT_XFERINFODATA, &ex);
  curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  bool decode = !request.header.has("Accept-Encoding");
  if (decode) curl.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // every encoding libcurl decodes
  if (insecure_) {
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  if (const auto& deadline = request.ctx.deadline()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - request.ctx.now()).count();
    if (left <= 0) return fail(contextEnded(Context::DeadlineExceeded()));
    curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
  }

  const std::string& method = request.method;
  if (method == "HEAD") {
    curl.easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (request.body) {
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
    if (method != "POST") curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "POST" || method == "PUT" || method == "PATCH") {
    // No body: an explicit zero length, as servers expect for these methods.
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, "");
    if (method != "POST") curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method != "GET") {
    curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  CURLcode code = curl.easy_perform(h);
  if (code == CURLE_OK) {
    if (decode && ex.response.header.has("Content-Encoding")) {
      // The body was decoded on the way in; the headers about the encoded form no longer apply.
      ex.response.header.del("Content-Encoding");
      ex.response.header.del("Content-Length");
    }
    return std::move(ex.response);
  }

  if (ex.sinkError) return fail(*ex.sinkError);
  const TransportFailureKind kind = failureKind(code);
  Error cause = transportFailure(kind, curlMessage(curl, code, errbuf));
  if (code == CURLE_ABORTED_BY_CALLBACK && request.ctx.cancelled()) cause = Context::Canceled();
  else if (kind == TransportFailureKind::Timeout)
    cause = transportFailure(kind, cause.text(), {Context::DeadlineExceeded()});
  if (ex.headersDone) {
    // The answer arrived; only its body did not.
    ex.response.bodyError = cause;
    return std::move(ex.response);
  }
  return fail(cause);
}

}  // namespace

std::shared_ptr<Transport> newCurlTransport(bool insecure) { return std::make_shared<CurlTransport>(insecure); }

}  // namespace ferno::http
