/*
 * Runs an HTTP server on its own thread and hands each GET or POST to the test's handler. The
 * constructor binds a free port, then waits until the server runs, so host() works at once; the
 * destructor stops the server before joining the thread.
 */
#include "tests/credentials/token_server.h"

#include <httplib.h>

namespace ferno::testing_env {

TokenServer::TokenServer(Handler handler) : handler_(std::move(handler)), server_(std::make_unique<httplib::Server>()) {
  auto serve = [this](const httplib::Request& req, httplib::Response& res) {
    SeenRequest seen{req.method, req.path, req.get_header_value("Authorization"), req.body};
    {
      // Guards only the list, so the handler may itself call requests() without a deadlock.
      std::lock_guard lock(mu_);
      seen_.push_back(seen);
    }
    Answer a = handler_(seen);
    res.status = a.status;
    res.set_content(a.body, "application/json");
  };
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

TokenServer::~TokenServer() {
  server_->stop();
  thread_.join();
}

std::vector<SeenRequest> TokenServer::requests() const {
  std::lock_guard lock(mu_);
  return seen_;
}

std::string TokenServer::host() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace ferno::testing_env
