// vorn-gateway: an in-memory stand-in for the Vorn Gateway API, for end-to-end tests and the tour.
#include "gateway/gateway.h"

#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "support/ascii.h"

namespace {

using namespace ferno::gateway;

// usageError writes this text to standard error, while --help writes it to standard output with
// kControls after it. The quoted "listening on" line is a promise to scripts that read the port,
// so it has to stay in step with what main prints.
const char* kUsage =
    "usage: vorn-gateway [--port N] [--token TOKEN] [--api-key-header NAME]... [--basic USER:PASSWORD]\n"
    "                    [--job-polls N] [--page-size N] [--tls-cert FILE --tls-key FILE]\n"
    "Serves the Vorn Gateway API from memory on 127.0.0.1. --port 0 (the default) picks a free port.\n"
    "The first line written to standard output is \"listening on 127.0.0.1:PORT\".\n";

// The rest of --help: the test controls, which need no credential.
const char* kControls =
    "\n"
    "Test controls (no credential needed; bodies are JSON objects):\n"
    "  GET /__control/ping          200 once the server is serving\n"
    "      curl -s http://127.0.0.1:PORT/__control/ping\n"
    "  GET /__control/requests      every API request so far, in order: {\"requests\":[{method, path, query,\n"
    "                               headers, body, status}...]}, path and query exactly as sent\n"
    "      curl -s http://127.0.0.1:PORT/__control/requests\n"
    "  DELETE /__control/requests   clears that log\n"
    "      curl -s -X DELETE http://127.0.0.1:PORT/__control/requests\n"
    "  POST /__control/fail         the next `count` matching requests get this answer, before the\n"
    "  POST /__control/respond      credential check: status, count (default 1; negative: until reset),\n"
    "                               method, path (a trailing * matches a prefix; none: any path),\n"
    "                               body (a string, or JSON sent as JSON), content_type, headers,\n"
    "                               retry_after, cut_after (close after N bytes of the body)\n"
    "      curl -s -d '{\"status\":503,\"count\":2,\"retry_after\":\"1\",\"path\":\"/vorn/keys\"}' \\\n"
    "           http://127.0.0.1:PORT/__control/fail\n"
    "      curl -s -d '{\"status\":200,\"path\":\"/vorn/keys/k1\",\"body\":{\"key_id\":\"k1\"}}' \\\n"
    "           http://127.0.0.1:PORT/__control/respond\n"
    "  POST /__control/delay        delays matching requests by ms: ms, count, method, path\n"
    "      curl -s -d '{\"ms\":1500,\"count\":1,\"path\":\"/vorn/keys\"}' http://127.0.0.1:PORT/__control/delay\n"
    "  GET /__control/rules         the fail, respond and delay rules still pending, with their counts\n"
    "      curl -s http://127.0.0.1:PORT/__control/rules\n"
    "  GET /__control/config        the settings: token, api_key_headers, basic, job_polls, page_size\n"
    "      curl -s http://127.0.0.1:PORT/__control/config\n"
    "  POST /__control/config       changes the settings named in the body\n"
    "      curl -s -d '{\"token\":\"other-token\",\"page_size\":5}' http://127.0.0.1:PORT/__control/config\n"
    "  POST /__control/reset        the seeded data and the start settings back; rules and log dropped\n"
    "      curl -s -X POST http://127.0.0.1:PORT/__control/reset\n";

// What parseOptions hands to main. Port 0 asks for a free port. tlsCert and tlsKey are either both
// empty, which means plain HTTP, or both set.
struct Options {
  int port = 0;
  Settings settings;
  std::string tlsCert;
  std::string tlsKey;
};

// Exits with status 2, which tells a bad command line from the status 1 that main returns when
// startup or serving fails. Being noreturn, it lets number end without a return value.
[[noreturn]] void usageError(const std::string& message) {
  std::cerr << "vorn-gateway: " << message << "\n" << kUsage;
  std::exit(2);
}

// std::stoi stops at the first character it cannot use, so the count of characters used is
// compared with the whole length: "10x" parses as 10 with 2 of 3 characters used and is refused.
// Text with no number, or one too large for int, throws; the empty catch then falls through to the
// same usage error as a value below the minimum.
int number(const std::string& flag, const std::string& text, int minimum) {
  try {
    size_t used = 0;
    int value = std::stoi(text, &used);
    if (used == text.size() && value >= minimum) return value;
  } catch (const std::exception&) {
  }
  usageError(flag + " needs a whole number of at least " + std::to_string(minimum) + ", got \"" + text + "\"");
}

// Reads the arguments as pairs of flag and value. A flag given twice keeps its last value, except
// --api-key-header, which collects them. Any error ends the process here, so main gets only
// options that passed the checks.
Options parseOptions(int argc, char** argv) {
  Options options;
  bool headersGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    // Tested before a value is looked for, because help takes none and may be the last argument.
    if (flag == "--help" || flag == "-h") {
      std::cout << kUsage << kControls;
      std::exit(0);
    }
    // Every other flag needs a value, so a lone last argument ends here whether its name is known
    // or not; hence the wording that covers both.
    if (i + 1 >= argc) usageError("unknown flag or missing value: " + flag);
    // Moves the loop past the value, whatever it looks like: "--token --port" sets the token to
    // "--port".
    std::string value = argv[++i];
    if (flag == "--port") {
      options.port = number(flag, value, 0);
    } else if (flag == "--token") {
      options.settings.token = value;
    } else if (flag == "--api-key-header") {
      // The first one given replaces the default header.
      if (!headersGiven) options.settings.apiKeyHeaders.clear();
      // Without this mark each further flag would clear the list again. Two flags X-A and X-B
      // leave exactly those two names; no flag leaves the default from Settings.
      headersGiven = true;
      options.settings.apiKeyHeaders.push_back(value);
    } else if (flag == "--basic") {
      if (value.find(':') == std::string::npos) usageError("--basic needs USER:PASSWORD");
      options.settings.basicCredential = value;
    } else if (flag == "--job-polls") {
      options.settings.jobPolls = number(flag, value, 1);
    } else if (flag == "--page-size") {
      options.settings.pageSize = number(flag, value, 1);
    } else if (flag == "--tls-cert") {
      options.tlsCert = value;
    } else if (flag == "--tls-key") {
      options.tlsKey = value;
    } else {
      usageError("unknown flag: " + flag);
    }
  }
  // Comparing the two empty() results is an exclusive or: it is true when exactly one of the pair
  // was given.
  if (options.tlsCert.empty() != options.tlsKey.empty()) usageError("--tls-cert and --tls-key go together");
  return options;
}

// Builds the gateway's view of a request from the target as sent. For "/vorn/keys/a%2Fb?x=1" the
// raw path is "/vorn/keys/a%2Fb", the raw query is "x=1" and the segments are "vorn", "keys" and
// "a/b". rawHeaders is filled alongside for the request log and keeps the names in their received
// spelling.
Call makeCall(const httplib::Request& request, std::vector<std::pair<std::string, std::string>>& rawHeaders) {
  Call call;
  call.method = request.method;
  size_t question = request.target.find('?');
  // Without a "?" the position is npos, and substr(0, npos) takes the whole target.
  call.rawPath = request.target.substr(0, question);
  call.rawQuery = question == std::string::npos ? "" : request.target.substr(question + 1);
  call.segments = splitPath(call.rawPath);
  call.query = parseForm(call.rawQuery);
  for (const auto& [name, value] : request.headers) {
    // cpp-httplib adds the socket addresses as headers; they were never sent.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
    rawHeaders.emplace_back(name, value);
    // Lower case gives one lookup name however the client spelled it. A header sent several times
    // keeps only its last value here, whereas rawHeaders keeps every occurrence.
    call.headers[ferno::asciiLower(name)] = value;
  }
  call.body = request.body;
  return call;
}

// The media types cpp-httplib compresses for a client that accepts it; it compresses a body set
// with set_content, never one from a content provider.
bool compressible(const std::string& type) {
  // Types are compared whole except for the "text/" prefix: "text/html; charset=utf-8" passes,
  // "application/json; charset=utf-8" does not.
  return (type.starts_with("text/") && type != "text/event-stream") || type == "image/svg+xml" ||
         type == "application/javascript" || type == "application/json" || type == "application/xml" ||
         type == "application/xhtml+xml";
}

// Chooses how the body leaves: a plain reply body is copied in, a shared body is cut short, copied
// or streamed. The cut is tested before the type, so a body to be cut goes through a content
// provider even when its type could be compressed. cutAfter has an effect only together with
// sharedBody.
void setBody(httplib::Response& response, Reply& reply) {
  if (!reply.sharedBody) {
    response.set_content(reply.body, reply.contentType);
    return;
  }
  // The providers below capture this pointer by value. They run after setBody has returned and the
  // Reply is gone, so their own share is what keeps the bytes alive until sending ends.
  std::shared_ptr<const std::string> bytes = std::move(reply.sharedBody);
  if (reply.cutAfter) {
    // Announces the whole body, sends its first bytes, then drops the connection.
    const std::size_t cut = std::min(*reply.cutAfter, bytes->size());
    // The announced length is the full size, so the client can tell that the body was cut. With 10
    // bytes and a cut at 4, the first call writes 4 bytes; the next comes with offset 4 and
    // returns false, which makes cpp-httplib give up on the connection. A cut beyond the end was
    // clamped above and sends everything.
    response.set_content_provider(bytes->size(), reply.contentType,
                                  [bytes, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                                    if (offset >= cut) return false;
                                    return sink.write(bytes->data() + offset, std::min(length, cut - offset));
                                  });
    return;
  }
  // An empty body has nothing to stream, and a compressible one must go through set_content for
  // cpp-httplib to compress it, at the price of a copy.
  if (bytes->empty() || compressible(reply.contentType)) {
    response.set_content(*bytes, reply.contentType);
    return;
  }
  // Straight from the stored bytes: no per-request copy of what may be tens of megabytes.
  response.set_content_provider(bytes->size(), reply.contentType,
                                [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                  return sink.write(bytes->data() + offset, length);
                                });
}

// Registers one lambda for every method. It holds the gateway by reference, so the gateway must
// outlive the time the server spends serving; main keeps both as locals and returns only after
// listening has ended.
void install(httplib::Server& server, Gateway& gateway) {
  // cpp-httplib calls this from several worker threads at once. The Call, Reply and header list
  // are therefore local to each request, and what requests share is reached through the gateway.
  auto handle = [&gateway](const httplib::Request& request, httplib::Response& response) {
    std::vector<std::pair<std::string, std::string>> rawHeaders;
    Call call = makeCall(request, rawHeaders);
    // The prefix includes the last slash, so a bare "/__control" is treated as an API request.
    // Control requests skip serveApi and with it the request log, the rules and the credential
    // check.
    Reply reply = call.rawPath.starts_with("/__control/") ? serveControl(gateway, call)
                                                          : serveApi(gateway, call, rawHeaders);
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    setBody(response, reply);
  };
  // Every path reaches `handle`: the gateway routes on the raw target itself, since
  // cpp-httplib decodes the path before matching and an escaped "/" would split a key id.
  const char* any = "[\\s\\S]*";
  // A POST, PUT or PATCH without Content-Length or Transfer-Encoding carries no body, yet cpp-httplib
  // answers it with a bare 400 before routing; serve it here instead, as any HTTP/1.1 server would.
  server.set_pre_routing_handler([handle](const httplib::Request& request, httplib::Response& response) {
    // Either header means that a body may follow, and then normal routing has to read it first.
    // This hook runs before the body is read, which is fine here because there is none.
    bool bodyless = !request.has_header("Content-Length") && !request.has_header("Transfer-Encoding");
    if (!bodyless || (request.method != "POST" && request.method != "PUT" && request.method != "PATCH")) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    handle(request, response);
    // Handled ends the processing; otherwise the same request would go on to the routes below.
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Get(any, handle);
  server.Post(any, handle);
  server.Put(any, handle);
  server.Patch(any, handle);
  server.Delete(any, handle);
  server.Options(any, handle);
}

}  // namespace

// The order matters: signals are blocked before any thread exists, the routes are installed before
// the port is bound, and the port is bound before it is announced.
int main(int argc, char** argv) {
  Options options = parseOptions(argc, argv);

  // Stop cleanly on SIGINT and SIGTERM: a thread waits for them while the server runs.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads inherit this mask, so it has to be set before the server or the stopper starts one. A
  // thread without it could take the signal and end the process by default action, and sigwait
  // needs the signals blocked.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed would otherwise raise SIGPIPE and end the
  // process; ignored, it becomes a failed write.
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<httplib::Server> server;
  if (options.tlsCert.empty()) {
    server = std::make_unique<httplib::Server>();
  } else {
    // SSLServer derives from Server, so the rest of main is the same for both. A certificate or
    // key that fails to load shows up in is_valid below.
    server = std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
  }
  if (!server->is_valid()) {
    std::cerr << "vorn-gateway: cannot load the TLS certificate or key\n";
    return 1;
  }
  Gateway gateway(options.settings);
  install(*server, gateway);

  int port = options.port;
  if (port == 0) {
    // Returns the port chosen, or a negative number on failure. The branch below sets -1 for the
    // same reason, so one check serves both.
    port = server->bind_to_any_port("127.0.0.1");
  } else if (!server->bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port <= 0) {
    // Prints the port asked for, since port now holds only the failure mark.
    std::cerr << "vorn-gateway: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  // std::endl flushes, which a pipe needs: without it the line could sit in the buffer while the
  // reader waits for it.
  std::cout << "listening on 127.0.0.1:" << port << std::endl;

  // stop() makes listen_after_bind return in the main thread, which is how a signal becomes a
  // normal exit.
  std::thread stopper([&] {
    int received = 0;
    sigwait(&stopSignals, &received);
    server->stop();
  });
  // Detached because it may wait in sigwait for good: if listening ends by itself, a join would
  // never return.
  stopper.detach();
  return server->listen_after_bind() ? 0 : 1;
}
