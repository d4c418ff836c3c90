#include "tests/auth/fake_server.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <strings.h>

#include <httplib.h>

namespace ferno::auth::testing {
namespace {

struct Certificate {
  std::string certPath;
  std::string keyPath;
};

// A self-signed certificate for 127.0.0.1, made once per test run.
const Certificate& certificate() {
  static const Certificate cert = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "vorn-auth-cert-XXXXXX").string();
    if (!::mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
    Certificate c{dir + "/cert.pem", dir + "/key.pem"};
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
        c.keyPath + "' -out '" + c.certPath + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl could not make a test certificate");
    return c;
  }();
  return cert;
}

}  // namespace

std::string Seen::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (::strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return "";
}

bool Seen::hasHeader(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (::strcasecmp(k.c_str(), name.c_str()) == 0) return true;
  return false;
}

FakeServer::FakeServer(bool tls) : tls_(tls) {
  if (tls) {
    const auto& cert = certificate();
    server_ = std::make_unique<httplib::SSLServer>(cert.certPath.c_str(), cert.keyPath.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    Seen seen;
    seen.method = req.method;
    seen.path = req.target.empty() ? req.path : req.target;
    for (const auto& [k, v] : req.headers) seen.headers.emplace_back(k, v);
    seen.body = req.body;
    Reply reply = answer(seen);
    res.status = reply.status;
    if (!reply.body.empty()) res.set_content(reply.body, reply.contentType.c_str());
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server could not bind");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

FakeServer::~FakeServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void FakeServer::handle(Handler handler) {
  std::lock_guard lock(mu_);
  handler_ = std::move(handler);
}

void FakeServer::always(Reply reply) {
  handle([reply](const Seen&) { return reply; });
}

Reply FakeServer::answer(const Seen& seen) {
  Handler handler;
  {
    std::lock_guard lock(mu_);
    seen_.push_back(seen);
    handler = handler_;
  }
  return handler ? handler(seen) : Reply{404, R"({"error":"no handler"})"};
}

std::vector<Seen> FakeServer::requests() const {
  std::lock_guard lock(mu_);
  return seen_;
}

std::vector<Seen> FakeServer::requestsTo(const std::string& path) const {
  std::vector<Seen> out;
  for (auto& s : requests())
    if (s.path == path) out.push_back(s);
  return out;
}

std::string FakeServer::url() const { return (tls_ ? "https://" : "http://") + hostPort(); }

std::string FakeServer::hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

}  // namespace ferno::auth::testing
