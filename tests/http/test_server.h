#pragma once
// An in-process HTTP (or HTTPS) server on 127.0.0.1 that answers from a script and records every
// request it gets.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace ferno::http::testing {

struct Recorded {
  std::string method;
  std::string path;  // with the query string
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of the header (case-insensitive name), or "" when absent.
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
};

// A self-signed certificate for 127.0.0.1 and localhost, made in a temporary folder.
struct TestCertificate {
  std::string dir;
  std::string certPath;
  std::string keyPath;
  static const TestCertificate& get();
};

class TestServer {
 public:
  explicit TestServer(bool tls = false);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Replies in order; the last one repeats.
  void script(std::vector<Reply> replies);
  // Computes each reply from the request and its index (0 for the first request).
  void handle(std::function<Reply(const Recorded&, int)> handler);

  std::vector<Recorded> requests() const;
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (https for a TLS server).
  std::string url() const;
  // "127.0.0.1:<port>" with the scheme left out, as a host name is given.
  std::string hostPort() const;

 private:
  Reply answer(const Recorded& r);

  bool tls_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::vector<Recorded> requests_;
  std::vector<Reply> script_;
  std::function<Reply(const Recorded&, int)> handler_;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

}  // namespace ferno::http::testing
