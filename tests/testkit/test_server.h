#pragma once
// An in-process HTTP (or HTTPS) server on 127.0.0.1 for tests: it records every request it gets
// and answers from a script of replies or through a handler.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/clock.h"
#include "tests/testkit/headers.h"

namespace httplib {
class Server;
}

namespace ferno::testkit {

// A request as the server received it.
struct Request {
  std::string method;
  std::string path;  // as sent, with the query string
  Headers headers = {};
  std::string body;
  // The port the client sent from: requests over one connection share it.
  int clientPort = 0;
  // When it arrived, on the clock given to stampWith (the clock's epoch without one).
  Clock::TimePoint at{};

  std::string header(std::string_view name) const { return headerValue(headers, name); }
  bool hasHeader(std::string_view name) const { return testkit::hasHeader(headers, name); }
};

struct Reply {
  int status = 200;
  std::string body;
  // Sent with a body, and with an empty one unless the status forbids a body (204, 304); "" sends none.
  std::string contentType = "application/json";
  Headers headers = {};
};

// A JSON reply (the default content type).
inline Reply json(int status, std::string body = "", Headers headers = {}) {
  return Reply{status, std::move(body), "application/json", std::move(headers)};
}

enum class Scheme { Http, Https };

class TestServer {
 public:
  using Handler = std::function<Reply(const Request&)>;

  // With Https it serves the test process's self-signed certificate (TestCertificate).
  explicit TestServer(Scheme scheme = Scheme::Http);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Replies in order from the next request on, the last one repeating.
  void script(std::vector<Reply> replies);
  // Every request gets this reply.
  void always(Reply reply) { script({std::move(reply)}); }
  // Each reply computed from its request; replaces the script. It may be called from the server's
  // threads, so what it shares with the test needs a lock.
  void handle(Handler handler);
  // With neither a script nor a handler, every request is answered 404 {"error":"nothing scripted"}.

  // Stamps every request from now on with the time of `clock` (a fake one shows the waits of the
  // code under test between its requests).
  void stampWith(std::shared_ptr<const Clock> clock);

  std::vector<Request> requests() const;
  std::vector<Request> requestsTo(const std::string& path) const;  // by the path as sent

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" ("https://" with TLS).
  std::string url() const;
  // "127.0.0.1:<port>": the server named as a host name is given, without a scheme.
  std::string hostPort() const;

 private:
  Reply answer(Request request);

  Scheme scheme_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::vector<Request> requests_;
  std::vector<Reply> script_;
  std::size_t scriptStart_ = 0;  // the index of the request the script's first reply is for
  Handler handler_;
  std::shared_ptr<const Clock> clock_;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

}  // namespace ferno::testkit
