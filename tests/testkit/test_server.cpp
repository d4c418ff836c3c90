/*
 * Runs an httplib server on a thread of its own and turns what it receives into logged requests
 * and prepared replies. The constructor routes the registered verbs through one lambda, which
 * copies the request, asks answer() for a reply and copies that back. The log, script, handler and
 * clock are shared between the test and the server's threads, so mu_ guards them.
 */
#include "tests/testkit/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include <httplib.h>

#include "tests/testkit/test_certificate.h"

namespace ferno::testkit {

TestServer::TestServer(Scheme scheme) : scheme_(scheme) {
  if (scheme == Scheme::Https) {
    const auto& cert = TestCertificate::get();
    server_ = std::make_unique<httplib::SSLServer>(cert.certPath.c_str(), cert.keyPath.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  auto serve = [this](const httplib::Request& req, httplib::Response& res) {
    Request request;
    request.method = req.method;
    // The target still carries the query string, which httplib strips from path.
    request.path = req.target.empty() ? req.path : req.target;
    for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
    request.body = req.body;
    request.clientPort = req.remote_port;
    Reply reply = answer(std::move(request));
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    if (!reply.body.empty()) res.set_content(reply.body, reply.contentType.c_str());
    else if (!reply.contentType.empty() && reply.status != 204 && reply.status != 304)
      res.set_header("Content-Type", reply.contentType);
  };
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  server_->Put(".*", serve);
  server_->Patch(".*", serve);
  server_->Delete(".*", serve);
  server_->Options(".*", serve);
  // A client may send all its requests over one connection.
  server_->set_keep_alive_max_count(1000);
  // Binding before the thread starts means port_ is set by the time url() can be called.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server could not bind");
  // The socket already listens; connections wait in its backlog until the loop accepts them.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only ends a loop that has started, so wait for it to start.
  while (!server_->is_running()) std::this_thread::yield();
}

TestServer::~TestServer() {
  // stop() makes listen_after_bind() return, so the join can finish; destroying a thread that is
  // still joinable would end the process.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void TestServer::script(std::vector<Reply> replies) {
  std::lock_guard lock(mu_);
  script_ = std::move(replies);
  // The log is kept, so the script counts from here: after 3 logged requests, the fourth gets the
  // first reply.
  scriptStart_ = requests_.size();
  // answer() prefers a handler, so an old one would hide the new script.
  handler_ = nullptr;
}

void TestServer::stampWith(std::shared_ptr<const Clock> clock) {
  std::lock_guard lock(mu_);
  clock_ = std::move(clock);
}

void TestServer::handle(Handler handler) {
  std::lock_guard lock(mu_);
  handler_ = std::move(handler);
  script_.clear();
}

Reply TestServer::answer(Request request) {
  Handler handler;
  Reply scripted{404, R"({"error":"nothing scripted"})"};
  {
    std::lock_guard lock(mu_);
    if (clock_) request.at = clock_->now();
    // Taken before the request is logged. With scriptStart_ 2 and two replies, requests 2, 3 and 4
    // of the log get indexes 0, 1 and 2, and the last is clamped to 1.
    const std::size_t index = requests_.size() - scriptStart_;
    requests_.push_back(request);
    // A copy, so handle() or script() can replace handler_ while this call still runs.
    handler = handler_;
    if (!script_.empty()) scripted = script_[std::min(index, script_.size() - 1)];
  }
  // Outside the lock: a handler may ask for the requests so far.
  return handler ? handler(request) : scripted;
}

std::vector<Request> TestServer::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

std::vector<Request> TestServer::requestsTo(const std::string& path) const {
  std::vector<Request> out;
  // Walks a copy of the log, so mu_ is not held here. The match is exact: "/a" does not find
  // "/a?x=1".
  for (auto& request : requests())
    if (request.path == path) out.push_back(request);
  return out;
}

std::string TestServer::url() const { return (scheme_ == Scheme::Https ? "https://" : "http://") + hostPort(); }

std::string TestServer::hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname() then reads back.
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  ::close(fd);  // bound but never listening: connections are refused
  return port;
}

}  // namespace ferno::testkit
