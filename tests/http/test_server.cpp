#include "tests/http/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <httplib.h>

namespace ferno::http::testing {
namespace {

bool equalFold(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::string Recorded::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (equalFold(k, name)) return v;
  return "";
}

bool Recorded::hasHeader(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (equalFold(k, name)) return true;
  return false;
}

const TestCertificate& TestCertificate::get() {
  // Made once per test process and removed when it exits.
  struct Holder {
    TestCertificate cert;
    Holder() {
      std::string templ = (std::filesystem::temp_directory_path() / "vorn-http-cert-XXXXXX").string();
      if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
      cert = TestCertificate{templ, templ + "/cert.pem", templ + "/key.pem"};
      std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                        " -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
                        " -keyout '" + cert.keyPath + "' -out '" + cert.certPath + "' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl could not make a test certificate");
    }
    ~Holder() {
      std::error_code ec;
      std::filesystem::remove_all(cert.dir, ec);
    }
  };
  static const Holder holder;
  return holder.cert;
}

TestServer::TestServer(bool tls) : tls_(tls) {
  if (tls) {
    const auto& cert = TestCertificate::get();
    server_ = std::make_unique<httplib::SSLServer>(cert.certPath.c_str(), cert.keyPath.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    Recorded r;
    r.method = req.method;
    r.path = req.target.empty() ? req.path : req.target;
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    r.body = req.body;
    Reply reply = answer(r);
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    if (!reply.body.empty()) res.set_content(reply.body, reply.contentType.c_str());
    else if (!reply.contentType.empty() && reply.status != 204 && reply.status != 304)
      res.set_header("Content-Type", reply.contentType);
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  server_->Options(".*", handler);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server could not bind");
  // The socket already listens; connections wait in its backlog until the loop accepts them.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only ends a loop that has started, so wait for it to start.
  while (!server_->is_running()) std::this_thread::yield();
}

TestServer::~TestServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void TestServer::script(std::vector<Reply> replies) {
  std::lock_guard lock(mu_);
  script_ = std::move(replies);
}

void TestServer::handle(std::function<Reply(const Recorded&, int)> handler) {
  std::lock_guard lock(mu_);
  handler_ = std::move(handler);
}

Reply TestServer::answer(const Recorded& r) {
  std::function<Reply(const Recorded&, int)> handler;
  int index;
  Reply scripted;
  {
    std::lock_guard lock(mu_);
    index = static_cast<int>(requests_.size());
    requests_.push_back(r);
    handler = handler_;
    if (!handler && !script_.empty())
      scripted = script_[std::min(static_cast<std::size_t>(index), script_.size() - 1)];
  }
  return handler ? handler(r, index) : scripted;
}

std::vector<Recorded> TestServer::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

std::string TestServer::url() const { return (tls_ ? "https://" : "http://") + hostPort(); }

std::string TestServer::hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  ::close(fd);  // bound but never listening: connections are refused
  return port;
}

}  // namespace ferno::http::testing
