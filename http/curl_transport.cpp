#include "http/curl_transport.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include <fmt/format.h>

#include "http/response_head.h"
#include "http/transport_failure.h"
#include "http/url.h"
#include "support/ascii.h"
#include "support/curl_library.h"
#include "support/large_buffer.h"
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

// How much one read from the connection may take: a large answer then arrives in a few hundred
// reads instead of thousands (each a system call, and a wait for the socket). The buffer is touched
// only as far as data comes, so a small answer pays nothing for it.
constexpr long kReceiveBufferBytes = 256L << 10;

struct Exchange {
  const Context* ctx = nullptr;
  Response response;
  bool headersDone = false;  // the final status line and its blank line arrived
  bool bodyStarted = false;
  bool expectsBody = true;   // false for HEAD
  std::size_t maxBodyBytes = kMaxResponseBytes;
  const std::function<Status(std::string_view)>* sink = nullptr;
  // Why a callback ended the transfer (a failing sink, a body over the limit, no memory).
  std::optional<Error> failure;

  // A 2xx body goes to the sink when there is one; every other body is held in memory.
  bool sinkTakesBody() const {
    const int code = response.statusCode;
    return sink && *sink && code >= 200 && code <= 299;
  }
};

// "1 GiB", "64 KiB", "100 bytes".
std::string describeSize(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
  if (bytes >= kGiB && bytes % kGiB == 0) return fmt::format("{} GiB", bytes / kGiB);
  if (bytes >= kMiB && bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  if (bytes >= kKiB && bytes % kKiB == 0) return fmt::format("{} KiB", bytes / kKiB);
  return fmt::format("{} bytes", bytes);
}

Error tooLarge(std::size_t limit) {
  return Error(fmt::format("response body too large: more than {} after decoding", describeSize(limit)));
}

// The announced length of the final answer's body; absent when there is none or it is not a number.
// Lengths past what 64 bits hold saturate.
std::optional<std::uint64_t> announcedLength(const Header& header) {
  std::string text = header.get("Content-Length");
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    n = n > (UINT64_MAX - digit) / 10 ? UINT64_MAX : n * 10 + digit;
  }
  return n;
}

// libcurl is C: an exception must never unwind through it. Each callback runs its work here, which
// keeps any failure for the exchange and hands libcurl the value that ends the transfer.
template <typename Work>
auto guarded(Exchange& ex, decltype(std::declval<Work>()()) abortValue, Work&& work) noexcept {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    const std::size_t held = ex.response.body.size();
    std::string().swap(ex.response.body);  // give the memory back before anything else is built
    ex.failure = Error(fmt::format("out of memory reading the response body ({} read)", describeSize(held)));
  } catch (const std::exception& e) {
    ex.failure = Error(fmt::format("read response: {}", e.what()));
  } catch (...) {
    ex.failure = Error("read response: unexpected failure");
  }
  return abortValue;
}

// One header line of the answer; returns what libcurl expects back (0 ends the transfer).
std::size_t takeHeaderLine(Exchange& ex, std::string_view line) {
  const std::size_t length = line.size();
  Response& r = ex.response;
  switch (readHeadLine(r, line)) {
    case HeadLine::Status:
      // A new status line (after an interim 1xx answer) starts the head afresh.
      ex.headersDone = false;
      return length;
    case HeadLine::End:
      if (r.statusCode >= 200) {
        ex.headersDone = true;
        // An announced length past the limit fails before any of the body is read. 204 and 304
        // answers have no body whatever length they name.
        const bool bodyFollows = ex.expectsBody && r.statusCode != 204 && r.statusCode != 304;
        const auto announced = announcedLength(r.header);
        if (bodyFollows && !ex.sinkTakesBody() && announced && *announced > ex.maxBodyBytes) {
          ex.failure = tooLarge(ex.maxBodyBytes);
          return 0;
        }
      }
      return length;
    case HeadLine::Header:
    case HeadLine::Other:
      return length;
  }
  return length;
}

// Returning anything but the length given ends the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) noexcept {
  auto* ex = static_cast<Exchange*>(user);
  return guarded(*ex, std::size_t{0}, [&]() -> std::size_t {
    const std::size_t length = size * n;
    if (ex->sinkTakesBody()) {
      if (Status taken = (*ex->sink)(std::string_view(data, length)); !taken) {
        ex->failure = taken.error();
        return 0;
      }
      return length;
    }
    std::string& body = ex->response.body;
    // Counted after decoding, as the bytes arrive: a small compressed answer may inflate to any size.
    if (length > ex->maxBodyBytes - body.size()) {
      ex->failure = tooLarge(ex->maxBodyBytes);
      return 0;
    }
    if (!ex->bodyStarted) {
      ex->bodyStarted = true;
      // A decoded body is usually longer than the announced (encoded) length; that is only a start.
      const std::uint64_t announced = announcedLength(ex->response.header).value_or(0);
      reserveLargeBuffer(body, std::max(static_cast<std::size_t>(std::min<std::uint64_t>(announced, ex->maxBodyBytes)), length));
    }
    body.append(data, length);
    return length;
  });
}

std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) noexcept {
  auto* ex = static_cast<Exchange*>(user);
  return guarded(*ex, std::size_t{0}, [&]() -> std::size_t { return takeHeaderLine(*ex, std::string_view(data, size * n)); });
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  auto* ex = static_cast<Exchange*>(user);
  return guarded(*ex, 1, [&] { return ex->ctx->cancelled() ? 1 : 0; });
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

// One easy handle for every exchange: libcurl keeps its open connections (and TLS sessions) in the
// handle, so the pages, polls, retries and the repeat after a 401 of one command go over the
// connection the first request opened.
class CurlTransport final : public Transport {
 public:
  CurlTransport(bool insecure, std::size_t maxBodyBytes) : insecure_(insecure), maxBodyBytes_(maxBodyBytes) {}
  ~CurlTransport() override {
    if (easy_) curl_->easy_cleanup(easy_);
  }
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;
  Result<Response> roundTrip(const Request& request) override;

 private:
  Result<Response> exchange(const CurlLibrary& curl, CURL* h, const Request& request);

  bool insecure_;
  std::size_t maxBodyBytes_;
  std::mutex mu_;  // the handle serves one exchange at a time
  const CurlLibrary* curl_ = nullptr;
  CURL* easy_ = nullptr;
};

Result<Response> CurlTransport::roundTrip(const Request& request) {
  if (auto live = request.ctx.err(); !live) return fail(contextEnded(live.error()));
  auto loaded = initialisedCurl();
  if (!loaded) return fail(loaded.error());
  const CurlLibrary& curl = **loaded;
  std::unique_lock lock(mu_, std::try_to_lock);
  if (!lock.owns_lock()) {
    // Another thread's exchange holds the kept handle: this one gets a handle of its own.
    std::unique_ptr<CURL, decltype(curl.easy_cleanup)> own(curl.easy_init(), curl.easy_cleanup);
    if (!own) return fail("initialise libcurl handle");
    return exchange(curl, own.get(), request);
  }
  if (!easy_) {
    easy_ = curl.easy_init();
    if (!easy_) return fail("initialise libcurl handle");
    curl_ = &curl;
  }
  return exchange(curl, easy_, request);
}

Result<Response> CurlTransport::exchange(const CurlLibrary& curl, CURL* h, const Request& request) {
  // Afterwards every option goes back to its default, so the handle keeps no pointer into this
  // exchange (headers, buffers, callbacks' data); its open connections and TLS sessions stay.
  struct Reset {
    const CurlLibrary& curl;
    CURL* h;
    ~Reset() { curl.easy_reset(h); }
  } reset{curl, h};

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
  ex.maxBodyBytes = maxBodyBytes_;
  ex.expectsBody = request.method != "HEAD";
  char errbuf[CURL_ERROR_SIZE] = {0};

  curl.easy_setopt(h, CURLOPT_URL, request.url.c_str());
  // The path goes out as written: "/a/../b" is not resolved to "/b".
  curl.easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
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
  curl.easy_setopt(h, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  bool decode = !request.header.has("Accept-Encoding");
  // gzip only: quick for a server to make and for us to undo. Brotli at a server's usual setting
  // costs more time to make than it saves on the small answers most calls get. On the loopback
  // interface there is no bandwidth to save, only the work on both sides: the answer is asked for as
  // it is (and still decoded if a server compresses it anyway).
  if (decode) {
    auto parts = splitURL(request.url);
    const bool loopback = parts && isLoopbackHost(parts->host);
    curl.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, loopback ? "identity" : "gzip");
  }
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

  if (ex.failure) return fail(*ex.failure);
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

std::shared_ptr<Transport> newCurlTransport(bool insecure, std::size_t maxBodyBytes) {
  return std::make_shared<CurlTransport>(insecure, maxBodyBytes);
}


}  // namespace ferno::http
