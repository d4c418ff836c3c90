/*
 * Starts a vorn-gateway process for a test, talks to it over HTTP or HTTPS, and runs the vorn
 * program against it. A Gateway is ready once its constructor returns: the port has been read from
 * the program's first line and a ping has been answered. Ordinary requests and control calls both
 * go through send, and the control calls add the /__control/ prefix and insist on status 200.
 * Whatever goes wrong in the harness itself is thrown as an exception, while an HTTP error status
 * from send is returned for the test to judge.
 */
#include "tests/e2e/harness.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "tests/testkit/test_certificate.h"

namespace ferno::e2e {

namespace {

// Marked as not returning, so callers can use it as the last step of a failing branch without a
// return value.
[[noreturn]] void failWith(const std::string& message) { throw std::runtime_error(message); }

// A variable that is set but empty counts as unset, so the path known at build time is used.
std::string fromEnvOr(const char* variable, const char* built) {
  if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  return built;
}

std::string toText(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

std::string jsonString(const std::string& text) {
  // StringRef does not copy. The value points into text, which is fine because it is turned into a
  // string before this function returns.
  rapidjson::Value value(rapidjson::StringRef(text.data(), text.size()));
  return toText(value);
}

}  // namespace

std::string gatewayPath() {
#ifdef VORN_E2E_GATEWAY_BIN
  // The variable wins over the built path. Without either the result is empty, which the Gateway
  // constructor reports as an error.
  return fromEnvOr("VORN_E2E_GATEWAY", VORN_E2E_GATEWAY_BIN);
#else
  return fromEnvOr("VORN_E2E_GATEWAY", "");
#endif
}

std::string vornPath() {
#ifdef VORN_E2E_VORN_BIN
  return fromEnvOr("VORN_E2E_VORN", VORN_E2E_VORN_BIN);
#else
  return fromEnvOr("VORN_E2E_VORN", "");
#endif
}

std::string HttpReply::header(std::string_view name) const { return testkit::headerValue(headers, name); }

rapidjson::Document HttpReply::json() const {
  rapidjson::Document doc;
  doc.Parse(body.c_str(), body.size());
  // An empty body is a parse error too. The status and the body go into the message because the
  // caller gets no reply object to look at.
  if (doc.HasParseError()) failWith("not JSON (status " + std::to_string(status) + "): " + body);
  return doc;
}

Gateway::Gateway(GatewayOptions options) : token_(options.token), tls_(options.tls) {
  std::string program = gatewayPath();
  if (program.empty()) failWith("the vorn-gateway path is unknown: set VORN_E2E_GATEWAY");
  // Port 0 lets the system choose a free port, so gateways can run side by side. The chosen number
  // is read back from the first line of output.
  std::vector<std::string> args{"--port", "0", "--token", options.token};
  if (options.tls) {
    const auto& cert = testkit::TestCertificate::get();
    args.insert(args.end(), {"--tls-cert", cert.certPath.string(), "--tls-key", cert.keyPath.string()});
  }
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  process_ = std::make_unique<testkit::BackgroundProcess>(program, args);
  try {
    // The program has 30 seconds to print its address.
    std::string line = process_->readLine(std::chrono::seconds(30));
    const std::string prefix = "listening on 127.0.0.1:";
    if (!line.starts_with(prefix)) failWith("unexpected first line from vorn-gateway: \"" + line + "\"");
    port_ = std::atoi(line.c_str() + prefix.size());
    // The socket listens from before the line was written; one answered ping proves it serves.
    control("GET", "ping");
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the process is let go
    // here before the error is passed on.
    process_.reset();
    throw;
  }
}

Gateway::~Gateway() = default;

std::string Gateway::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string Gateway::baseUrl() const { return (tls_ ? "https://" : "http://") + host(); }

std::string Gateway::certificatePath() const {
  return tls_ ? testkit::TestCertificate::get().certPath.string() : "";
}

Headers Gateway::authHeaders() const { return {{"Authorization", "Bearer " + token_}}; }

HttpReply Gateway::send(const std::string& method, const std::string& target, const std::string& body,
                        const std::string& contentType, const Headers& headers) const {
  // Each call makes its own client, so no connection or setting carries over from one request to
  // the next.
  httplib::Client client(baseUrl());
  // The test certificate is given as the authority to verify against, so the check stays on and
  // still accepts the gateway.
  if (tls_) client.set_ca_cert_path(certificatePath().c_str());
  // The target is sent as written. Encoding it again would turn an escaped slash, %2F, into %252F.
  client.set_url_encode(false);
  client.set_read_timeout(60, 0);
  httplib::Request request;
  request.method = method;
  request.path = target;
  for (const auto& [name, value] : headers) request.headers.emplace(name, value);
  if (!contentType.empty()) request.set_header("Content-Type", contentType);
  request.body = body;
  auto result = client.send(request);
  // Only a request that got no answer throws. A 404 or a 503 is a normal reply.
  if (!result) failWith(method + " " + target + ": " + httplib::to_string(result.error()));
  HttpReply reply{result->status, result->body, {}};
  for (const auto& [name, value] : result->headers) reply.headers.emplace_back(name, value);
  return reply;
}

HttpReply Gateway::get(const std::string& target, const Headers& headers) const {
  return send("GET", target, "", "", headers);
}

rapidjson::Document Gateway::control(const std::string& method, const std::string& what, const std::string& json) const {
  HttpReply reply = send(method, "/__control/" + what, json, json.empty() ? "" : "application/json");
  // Control calls prepare the test, so a refused one throws at once and does not let the test go
  // on with the wrong setup.
  if (reply.status != 200) failWith("control " + method + " " + what + " refused: " + reply.body);
  return reply.json();
}

rapidjson::Document Gateway::requests() const {
  rapidjson::Document all = control("GET", "requests");
  rapidjson::Document list;
  // The list is copied into a document with its own allocator, because the values in all are freed
  // when this function returns.
  list.CopyFrom(all["requests"], list.GetAllocator());
  return list;
}

void Gateway::clearRequests() const { control("DELETE", "requests"); }

void Gateway::reset() const { control("POST", "reset"); }

void Gateway::failNext(int status, int count, const std::string& path, const std::string& retryAfter) const {
  // The body is put together by hand, and an empty path or retryAfter is left out. failNext(503,
  // 1, "/vorn/keys/k1", "0") sends
  // {"status":503,"count":1,"path":"/vorn/keys/k1","retry_after":"0"}, with retry_after as a
  // string.
  std::string json = "{\"status\":" + std::to_string(status) + ",\"count\":" + std::to_string(count);
  if (!path.empty()) json += ",\"path\":" + jsonString(path);
  if (!retryAfter.empty()) json += ",\"retry_after\":" + jsonString(retryAfter);
  control("POST", "fail", json + "}");
}

RunResult runVorn(const std::vector<std::string>& args, const RunOptions& options) {
  std::string program = vornPath();
  if (program.empty()) failWith("the vorn binary is not built: set VORN_E2E_VORN");
  return testkit::runCommand(program, args, options);
}

// Gives the first string value whose name matches. A missing header and an empty one both give "",
// so a test cannot tell them apart with this.
std::string loggedHeader(const rapidjson::Value& entry, std::string_view name) {
  if (!entry.IsObject() || !entry.HasMember("headers")) return "";
  for (const auto& header : entry["headers"].GetObject()) {
    if (testkit::sameHeaderName(header.name.GetString(), name) && header.value.IsString()) return header.value.GetString();
  }
  return "";
}

}  // namespace ferno::e2e
