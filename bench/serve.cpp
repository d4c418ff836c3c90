// A small HTTP server on 127.0.0.1 for bench/run.sh and bench/check.sh, so that every client is
// sent exactly the same bytes, over connections that stay open:
//   PUT  /__body?path=P&file=F               from then on GET P answers the bytes of file F unchanged
//   GET  .../tokens?page=N                    a page of ten token records (offset paging)
// Prints "listening 127.0.0.1:<port>" once it accepts connections.
//
//   bench_serve [port]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <iterator>
#include <mutex>
#include <string>

#include <httplib.h>

namespace {

// One page of ten token records, about 1.2 KB, numbered from `offset`.
std::string tokenPage(long offset) {
  std::string page = "[";
  for (long i = offset; i < offset + 10; ++i) {
    if (i > offset) page += ',';
    page += "{\"code\":\"tok-" + std::to_string(i) + "\",\"client_id\":\"client-1\",\"expires\":" +
            std::to_string(1700000000 + i) + ",\"scopes\":[\"read\",\"write\"],\"redirect_uri\":"
            "\"https://app.example.com/callback?x=1&y=2\",\"note\":\"token number " + std::to_string(i) + "\"}";
  }
  page += "]";
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  httplib::Server server;
  // Small answers go out at once: without this, a head and a body sent apart wait for the client's
  // delayed acknowledgement (40 ms a request). Accepted connections inherit the option.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  // Every request of a client may come over its first connection.
  server.set_keep_alive_max_count(1000000);
  server.set_keep_alive_timeout(60);
  std::mutex mu;
  std::map<std::string, std::shared_ptr<const std::string>> bodies;

  server.Put("/__body", [&](const httplib::Request& req, httplib::Response& res) {
    std::ifstream in(req.get_param_value("file"), std::ios::binary);
    if (!in.is_open()) {
      res.status = 400;
      res.set_content("cannot read " + req.get_param_value("file") + "\n", "text/plain");
      return;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto body = std::make_shared<const std::string>(std::move(text));
    std::lock_guard lock(mu);
    bodies[req.get_param_value("path")] = std::move(body);
    res.status = 204;
  });
  server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    if (req.path.ends_with("/tokens")) {
      const long offset = req.has_param("page") ? std::atol(req.get_param_value("page").c_str()) : 0;
      res.set_content(tokenPage(offset), "application/json");
      return;
    }
    std::shared_ptr<const std::string> body;
    {
      std::lock_guard lock(mu);
      auto it = bodies.find(req.path);
      if (it != bodies.end()) body = it->second;
    }
    if (!body) {
      res.status = 404;
      res.set_content("{\"error\":\"nothing here\"}", "application/json");
      return;
    }
    // Sent from the stored bytes without a copy; a media type that is never compressed.
    res.set_content_provider(body->size(), "application/vnd.vorn+json",
                             [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               return sink.write(body->data() + offset, std::min<std::size_t>(length, 1 << 20));
                             });
  });
  const int port = argc > 1 ? std::atoi(argv[1]) : 0;
  const int bound = port ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
  if (bound < 0) {
    std::fprintf(stderr, "bench_serve: cannot listen\n");
    return 1;
  }
  std::printf("listening 127.0.0.1:%d\n", bound);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
