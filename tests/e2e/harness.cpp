#include "tests/e2e/harness.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ferno::e2e {

namespace {

using Clock = std::chrono::steady_clock;

bool sameText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

[[noreturn]] void failWith(const std::string& message) { throw std::runtime_error(message); }

std::string fromEnvOr(const char* variable, const char* built) {
  if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  return built;
}

// Writing to a command that has already exited must fail with EPIPE, not end the test process.
void ignoreSigpipe() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::optional<std::string>>& overrides) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    size_t eq = text.find('=');
    if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const auto& [name, value] : overrides) {
    if (value) {
      merged[name] = *value;
    } else {
      merged.erase(name);
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : merged) out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe makePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) failWith(std::string("pipe: ") + std::strerror(errno));
  return {fds[0], fds[1]};
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Child {
  pid_t pid = -1;
  int in = -1;   // write end of the child's standard input, or -1
  int out = -1;  // read end of its standard output
  int err = -1;  // read end of its standard error, or -1 when inherited
};

Child spawn(const std::string& program, const std::vector<std::string>& args, std::vector<std::string> env,
            const std::filesystem::path& workingDir, bool captureIn, bool captureErr) {
  if (program.empty()) failWith("no program to run");
  Pipe in = captureIn ? makePipe() : Pipe{};
  Pipe out = makePipe();
  Pipe err = captureErr ? makePipe() : Pipe{};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (captureIn) {
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  if (captureErr) posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  auto argvPointers = pointers(argv);
  auto envPointers = pointers(env);
  Child child;
  int rc = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  closeFd(in.read);
  closeFd(out.write);
  closeFd(err.write);
  if (rc != 0) {
    closeFd(in.write);
    closeFd(out.read);
    closeFd(err.read);
    failWith("cannot start " + program + ": " + std::strerror(rc));
  }
  child.in = in.write;
  child.out = out.read;
  child.err = err.read;
  return child;
}

// Reads one line from `fd`, giving up at the deadline.
std::string readLine(int fd, Clock::time_point deadline) {
  std::string line;
  char c = 0;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) failWith("vorn-gateway did not report its port in time");
    pollfd entry{fd, POLLIN, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t got = ::read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) failWith("vorn-gateway exited before reporting its port (output so far: \"" + line + "\")");
    if (c == '\n') return line;
    line.push_back(c);
  }
}

std::string toText(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

std::string jsonString(const std::string& text) {
  rapidjson::Value value(rapidjson::StringRef(text.data(), text.size()));
  return toText(value);
}

}  // namespace

std::string gatewayPath() {
#ifdef VORN_E2E_GATEWAY_BIN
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

std::string HttpReply::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameText(key, name)) return value;
  }
  return "";
}

rapidjson::Document HttpReply::json() const {
  rapidjson::Document doc;
  doc.Parse(body.c_str(), body.size());
  if (doc.HasParseError()) failWith("not JSON (status " + std::to_string(status) + "): " + body);
  return doc;
}

Gateway::Gateway(GatewayOptions options) : token_(options.token) {
  std::string program = gatewayPath();
  if (program.empty()) failWith("the vorn-gateway path is unknown: set VORN_E2E_GATEWAY");
  std::vector<std::string> args{"--port", "0", "--token", options.token};
  if (options.tls) {
    tlsDir_ = std::make_unique<TempDir>();
    auto key = (tlsDir_->path() / "key.pem").string();
    RunResult made = runCommand("/usr/bin/openssl",
                                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                 "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                 "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificatePath()});
    if (made.exitCode != 0) failWith("cannot make a test certificate: " + made.err);
    args.insert(args.end(), {"--tls-cert", certificatePath(), "--tls-key", key});
  }
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  Child child = spawn(program, args, mergedEnvironment({}), {}, false, false);
  pid_ = child.pid;
  stdoutFd_ = child.out;

  try {
    std::string line = readLine(stdoutFd_, Clock::now() + std::chrono::seconds(30));
    const std::string prefix = "listening on 127.0.0.1:";
    if (!line.starts_with(prefix)) failWith("unexpected first line from vorn-gateway: \"" + line + "\"");
    port_ = std::atoi(line.c_str() + prefix.size());
    // The socket listens from before the line was written; one answered ping proves it serves.
    control("GET", "ping");
  } catch (...) {
    stop();
    throw;
  }
}

Gateway::~Gateway() { stop(); }

void Gateway::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
  }
  closeFd(stdoutFd_);
}

std::string Gateway::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string Gateway::baseUrl() const { return (tlsDir_ ? "https://" : "http://") + host(); }

std::string Gateway::certificatePath() const { return tlsDir_ ? (tlsDir_->path() / "cert.pem").string() : ""; }

Headers Gateway::authHeaders() const { return {{"Authorization", "Bearer " + token_}}; }

HttpReply Gateway::send(const std::string& method, const std::string& target, const std::string& body,
                        const std::string& contentType, const Headers& headers) const {
  httplib::Client client(baseUrl());
  if (tlsDir_) client.set_ca_cert_path(certificatePath().c_str());
  client.set_url_encode(false);
  client.set_read_timeout(60, 0);
  httplib::Request request;
  request.method = method;
  request.path = target;
  for (const auto& [name, value] : headers) request.headers.emplace(name, value);
  if (!contentType.empty()) request.set_header("Content-Type", contentType);
  request.body = body;
  auto result = client.send(request);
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
  if (reply.status != 200) failWith("control " + method + " " + what + " refused: " + reply.body);
  return reply.json();
}

rapidjson::Document Gateway::requests() const {
  rapidjson::Document all = control("GET", "requests");
  rapidjson::Document list;
  list.CopyFrom(all["requests"], list.GetAllocator());
  return list;
}

void Gateway::clearRequests() const { control("DELETE", "requests"); }

void Gateway::reset() const { control("POST", "reset"); }

void Gateway::failNext(int status, int count, const std::string& path, const std::string& retryAfter) const {
  std::string json = "{\"status\":" + std::to_string(status) + ",\"count\":" + std::to_string(count);
  if (!path.empty()) json += ",\"path\":" + jsonString(path);
  if (!retryAfter.empty()) json += ",\"retry_after\":" + jsonString(retryAfter);
  control("POST", "fail", json + "}");
}

RunResult runCommand(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
  ignoreSigpipe();
  Child child = spawn(program, args, mergedEnvironment(options.env), options.workingDir, true, true);
  RunResult result;
  size_t written = 0;
  if (options.stdinText.empty()) {
    closeFd(child.in);
  } else {
    // Never block on a full input pipe while the command waits for us to drain its output.
    ::fcntl(child.in, F_SETFL, ::fcntl(child.in, F_GETFL) | O_NONBLOCK);
  }
  auto deadline = Clock::now() + std::chrono::seconds(options.timeoutSeconds);

  while (child.out >= 0 || child.err >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      ::kill(child.pid, SIGKILL);
      result.timedOut = true;
      break;
    }
    std::vector<pollfd> watched;
    if (child.out >= 0) watched.push_back({child.out, POLLIN, 0});
    if (child.err >= 0) watched.push_back({child.err, POLLIN, 0});
    if (child.in >= 0) watched.push_back({child.in, POLLOUT, 0});
    int ready = ::poll(watched.data(), watched.size(), static_cast<int>(left));
    if (ready < 0 && errno != EINTR) failWith(std::string("poll: ") + std::strerror(errno));
    for (const auto& entry : watched) {
      if (entry.revents == 0) continue;
      if (entry.fd == child.in) {
        ssize_t n = ::write(child.in, options.stdinText.data() + written, options.stdinText.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == options.stdinText.size()) closeFd(child.in);
        continue;
      }
      char buffer[65536];
      ssize_t n = ::read(entry.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        closeFd(entry.fd == child.out ? child.out : child.err);
        continue;
      }
      (entry.fd == child.out ? result.out : result.err).append(buffer, static_cast<size_t>(n));
    }
  }
  closeFd(child.in);
  closeFd(child.out);
  closeFd(child.err);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

RunResult runVorn(const std::vector<std::string>& args, const RunOptions& options) {
  std::string program = vornPath();
  if (program.empty()) failWith("the vorn binary is not built: set VORN_E2E_VORN");
  return runCommand(program, args, options);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorn-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) failWith(std::string("mkdtemp: ") + std::strerror(errno));
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string loggedHeader(const rapidjson::Value& entry, std::string_view name) {
  if (!entry.IsObject() || !entry.HasMember("headers")) return "";
  for (const auto& header : entry["headers"].GetObject()) {
    if (sameText(header.name.GetString(), name) && header.value.IsString()) return header.value.GetString();
  }
  return "";
}

}  // namespace ferno::e2e
