// Answers too large to hold end the exchange with an error, and nothing a callback throws escapes
// through libcurl.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "http/client.h"
#include "http/curl_transport.h"
#include "tests/testkit/test_server.h"

namespace ferno::http {
namespace {

using namespace std::chrono_literals;
using testkit::Reply;
using testkit::TestServer;

constexpr std::size_t kSmallLimit = 64 * 1024;

std::string gzipped(const std::string& plain) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, plain.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The test server listens on the loopback interface: the answer is asked for as it is, and a
// compressed one is still decoded.
TEST(Encoding, OnLoopbackAsksForTheAnswerAsItIsAndStillUndoesGzip) {
  const std::string plain = "{\"key\": \"" + std::string(5000, 'k') + "\"}";
  TestServer server;
  server.always(Reply{200, gzipped(plain), "application/octet-stream", {{"Content-Encoding", "gzip"}}});
  auto got = DoRawFull(Context::background(), server.url(), "GET", "/small", std::monostate{}, ClientOptions{});
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(got->Body, plain);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Accept-Encoding"), "identity");
}

TEST(BodyLimit, LargerAnswersFail) {
  const std::string big(kSmallLimit + 1, 'x');
  const std::string bomb = gzipped(std::string(8 * kSmallLimit, 'x'));
  ASSERT_LT(bomb.size(), kSmallLimit / 8);
  // application/octet-stream: the test server leaves it as it is (it compresses text types itself).
  struct Case {
    std::string name;
    Reply reply;
    std::string method;
    bool fits;
  };
  const Case cases[] = {
      {"at the limit", Reply{200, std::string(kSmallLimit, 'x'), "application/octet-stream"}, "GET", true},
      {"announced over the limit", Reply{200, big, "application/octet-stream"}, "GET", false},
      {"error answer over the limit", Reply{500, big, "application/octet-stream"}, "POST", false},
      {"small gzip inflating past the limit",
       Reply{200, bomb, "application/octet-stream", {{"Content-Encoding", "gzip"}}}, "GET", false},
      {"text the server compresses", Reply{200, std::string(4 * kSmallLimit, 'y'), "text/plain"}, "GET", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.always(c.reply);
    ClientOptions opts;
    opts.MaxResponseBytes = kSmallLimit;
    auto got = DoRawFull(Context::background(), server.url(), c.method, "/big", std::monostate{}, opts);
    if (c.fits) {
      ASSERT_TRUE(got) << got.error().text();
      EXPECT_EQ(got->Body.size(), kSmallLimit);
      continue;
    }
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(),
              c.method + " " + server.url() + "/big: response body too large: more than 64 KiB after decoding");
    EXPECT_EQ(server.requests().size(), 1u);  // not retried
  }
}

// One connection: reads the request, announces a body of `length` bytes, sends none of it and
// waits for the client to hang up.
class AnnouncingServer {
 public:
  explicit AnnouncingServer(std::string length) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener_, 1) != 0)
      throw std::runtime_error("announcing server could not listen");
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, length] {
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + length + "\r\n\r\n";
      ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
      while (::recv(fd, buf, sizeof buf, 0) > 0) {
      }
      ::close(fd);
    });
  }
  ~AnnouncingServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(BodyLimit, AnnouncedLengthFailsBeforeTheBody) {
  for (std::string length : {"65537", "1073741825", "99999999999999999999999"}) {
    SCOPED_TRACE(length);
    AnnouncingServer server(length);
    ClientOptions opts;
    opts.Retries = -1;
    if (length == "65537") opts.MaxResponseBytes = kSmallLimit;
    // Waiting for a body that never comes would end only at this limit, with another error.
    opts.Timeout = 60s;
    auto got = DoRawFull(Context::background(), server.url(), "GET", "/", std::monostate{}, opts);
    ASSERT_FALSE(got);
    const std::string limit = length == "65537" ? "64 KiB" : "1 GiB";
    EXPECT_EQ(got.error().text(), "GET " + server.url() + "/: response body too large: more than " + limit +
                                      " after decoding");
  }
}

TEST(BodyLimit, DefaultIsOneGiB) { EXPECT_EQ(kMaxResponseBytes, std::size_t{1} << 30); }

TEST(Callbacks, NothingThrownEscapesThroughLibcurl) {
  TestServer server;
  server.always(testkit::json(200, std::string(1000, 'z')));
  struct Case {
    std::string name;
    std::function<Status(std::string_view)> sink;
    std::string want;
  };
  const Case cases[] = {
      {"out of memory", [](std::string_view) -> Status { throw std::bad_alloc(); },
       "out of memory reading the response body (0 bytes read)"},
      {"any exception", [](std::string_view) -> Status { throw std::runtime_error("boom"); }, "read response: boom"},
      {"not an exception type", [](std::string_view) -> Status { throw 42; }, "read response: unexpected failure"},
  };
  Client client(newCurlTransport(false), 10s, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Request request;
    request.method = "GET";
    request.url = server.url() + "/z";
    request.bodySink = c.sink;
    auto got = client.Do(request);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), c.want);
  }
}

}  // namespace
}  // namespace ferno::http
