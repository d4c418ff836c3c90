#pragma once
// An in-process HTTP server on 127.0.0.1 for credential tests: each request is recorded and
// answered by a handler.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace ferno::testing_env {

struct SeenRequest {
  std::string method;
  std::string path;
  std::string authorization;
  std::string body;
};

struct Answer {
  int status = 200;
  std::string body;
};

class TokenServer {
 public:
  using Handler = std::function<Answer(const SeenRequest&)>;
  explicit TokenServer(Handler handler);
  ~TokenServer();
  TokenServer(const TokenServer&) = delete;
  TokenServer& operator=(const TokenServer&) = delete;

  std::vector<SeenRequest> requests() const;
  // "http://127.0.0.1:<port>": a plain-HTTP host name as stored in the hosts file.
  std::string host() const;

 private:
  Handler handler_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::vector<SeenRequest> seen_;
};

}  // namespace ferno::testing_env
