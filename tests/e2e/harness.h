// Helpers for end-to-end tests: the stand-in gateway as a child process, the vorn binary run with
// captured output (through the test kit's runner), and the gateway's record of what it received.
#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/testkit/headers.h"
#include "tests/testkit/run_command.h"
#include "tests/testkit/temp_dir.h"

namespace ferno::e2e {

using testkit::Headers;
using testkit::RunOptions;
using testkit::RunResult;
using testkit::TempDir;

struct GatewayOptions {
  std::string token = "test-token";
  std::vector<std::string> extraArgs;  // more vorn-gateway flags, e.g. {"--api-key-header", "X-API-Key"}
  // Serve HTTPS with the test process's self-signed certificate for 127.0.0.1 (TestCertificate).
  bool tls = false;
};

struct HttpReply {
  int status = 0;
  std::string body;
  Headers headers;

  std::string header(std::string_view name) const;  // case-insensitive; "" when absent
  rapidjson::Document json() const;                 // throws when the body is not JSON
};

// Starts vorn-gateway on a free port of 127.0.0.1 and stops it when destroyed.
class Gateway {
 public:
  explicit Gateway(GatewayOptions options = {});
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  int port() const { return port_; }
  std::string host() const;     // "127.0.0.1:PORT"
  // "http://127.0.0.1:PORT" (or https:// with tls), what --hostname needs to reach this gateway.
  std::string baseUrl() const;
  const std::string& token() const { return token_; }
  // With tls: the PEM file of the self-signed certificate, to trust it (e.g. SSL_CERT_FILE); else "".
  std::string certificatePath() const;

  // One plain HTTP exchange; the target is sent exactly as given (no re-escaping) and no
  // credential is added: pass authHeaders() for that.
  HttpReply send(const std::string& method, const std::string& target, const std::string& body = "",
                 const std::string& contentType = "", const Headers& headers = {}) const;
  HttpReply get(const std::string& target, const Headers& headers = {}) const;
  Headers authHeaders() const;  // Authorization: Bearer <token>

  // Test controls. Each throws when the gateway refuses.
  rapidjson::Document control(const std::string& method, const std::string& what, const std::string& json = "") const;
  // The requests received so far, oldest first: objects with method, path (raw), query (raw),
  // headers (object), body and status.
  rapidjson::Document requests() const;
  void clearRequests() const;
  void reset() const;  // data, rules, settings and log back to their start
  // The next `count` requests (to `path` when given) answer `status`, with Retry-After when given.
  void failNext(int status, int count, const std::string& path = "", const std::string& retryAfter = "") const;

 private:
  std::unique_ptr<testkit::BackgroundProcess> process_;
  int port_ = 0;
  std::string token_;
  bool tls_ = false;
};

// The built vorn binary run through the test kit's runner.
RunResult runVorn(const std::vector<std::string>& args, const RunOptions& options = {});

// Binary paths: the environment variables VORN_E2E_GATEWAY and VORN_E2E_VORN win over the
// paths compiled in by the build; "" when neither is known.
std::string gatewayPath();
std::string vornPath();

// A header of a logged request, looked up without regard to case; "" when absent.
std::string loggedHeader(const rapidjson::Value& entry, std::string_view name);

}  // namespace ferno::e2e
