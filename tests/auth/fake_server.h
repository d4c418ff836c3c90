#pragma once
// An in-process HTTP (or HTTPS) server on 127.0.0.1 that answers through a handler and records
// every request.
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

namespace ferno::auth::testing {

struct Seen {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The first value of the header (name compared without case), "" when absent.
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

inline Reply json(int status, std::string body) { return Reply{status, std::move(body)}; }

class FakeServer {
 public:
  using Handler = std::function<Reply(const Seen&)>;
  explicit FakeServer(bool tls = false);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  void handle(Handler handler);
  // Every request gets this reply.
  void always(Reply reply);
  std::vector<Seen> requests() const;
  std::vector<Seen> requestsTo(const std::string& path) const;
  // "http://127.0.0.1:<port>" ("https://" for TLS).
  std::string url() const;
  // "127.0.0.1:<port>": a host name without scheme, which means https.
  std::string hostPort() const;

 private:
  Reply answer(const Seen& seen);

  bool tls_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::vector<Seen> seen_;
  Handler handler_;
};

}  // namespace ferno::auth::testing
