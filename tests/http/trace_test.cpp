// The debug trace as it appears on the debug stream.
#include <regex>
#include <sstream>
#include <gtest/gtest.h>

#include "http/client.h"
#include "support/out_stream.h"
#include "tests/testkit/fake_clock.h"
#include "tests/testkit/test_server.h"

namespace ferno::http {
namespace {

using namespace std::chrono_literals;
using testkit::json;
using testkit::Reply;
using testkit::TestServer;

// Options that trace into `out`, and a context on fake time so that retry waits pass at once.
struct Traced {
  ferno::StringOutStream out;
  std::shared_ptr<testkit::FakeClock> clock = std::make_shared<testkit::FakeClock>();
  Context ctx = testkit::contextWith(clock);
  ClientOptions options() {
    ClientOptions o;
    o.Debug = true;
    o.DebugOut = &out;
    return o;
  }
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool hasLine(const std::string& text, const std::string& line) {
  for (const auto& l : lines(text))
    if (l == line) return true;
  return false;
}

TEST(Trace, RequestAndResponseWithMaskedCredential) {
  TestServer server;
  server.script({json(200, R"({"id": "k1", "secret_value": "s"})")});
  Traced t;
  auto opts = t.options();
  opts.Auth = std::make_shared<BearerAuth>("tok-123");
  opts.UserAgent = "vorn";
  auto ok = DoRawFull(t.ctx, server.url(), "GET", "/keys/k1?x=1&y=2", std::monostate{}, opts);
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->Body, R"({"id": "k1", "secret_value": "s"})");  // the caller still gets the whole body
  std::string trace = t.out.str();
  auto l = lines(trace);
  ASSERT_GE(l.size(), 6u) << trace;
  EXPECT_EQ(l[0], "> GET " + server.url() + "/keys/k1?x=1&y=2");
  EXPECT_EQ(l[1], "> Accept: application/json");
  EXPECT_EQ(l[2], "> Authorization: ***");
  EXPECT_EQ(l[3], "> User-Agent: vorn");
  EXPECT_EQ(l[4], "");
  EXPECT_TRUE(std::regex_match(l[5], std::regex(R"(< 200 OK \([0-9.]+(ns|µs|ms|s)\))"))) << l[5];
  EXPECT_TRUE(hasLine(trace, "< Content-Type: application/json"));
  EXPECT_TRUE(hasLine(trace, "< [body 32 bytes]"));
  EXPECT_TRUE(hasLine(trace, R"({"id":"k1","secret_value":"***"})"));
  EXPECT_EQ(l.back(), "");
  EXPECT_EQ(trace.find("tok-123"), std::string::npos);
}

TEST(Trace, JSONRequestBodyMaskedSortedCompact) {
  TestServer server;
  server.script({json(200, "")});
  Traced t;
  auto ok = DoRawFull(t.ctx, server.url(), "POST", "/login", RawBody{R"({"user": "ann", "password": "pw", "age": 3})"},
                      t.options());
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(server.requests().at(0).body, R"({"user": "ann", "password": "pw", "age": 3})");
  std::string trace = t.out.str();
  EXPECT_TRUE(hasLine(trace, "> Content-Type: application/json"));
  EXPECT_TRUE(hasLine(trace, "> [body 39 bytes]")) << trace;
  EXPECT_TRUE(hasLine(trace, R"({"age":3,"password":"***","user":"ann"})")) << trace;
}

TEST(Trace, JSONWithoutSecretsKeepsItsLayout) {
  TestServer server;
  server.script({json(200, "{\"z\": 1,\n  \"a\": 2}")});
  Traced t;
  ASSERT_TRUE(DoRawFull(t.ctx, server.url(), "GET", "/", std::monostate{}, t.options()));
  std::string trace = t.out.str();
  EXPECT_NE(trace.find("< [body 18 bytes]\n{\"z\": 1,\n  \"a\": 2}\n\n"), std::string::npos) << trace;
}

TEST(Trace, EnvironmentPairsShowNamesNotValues) {
  TestServer server;
  server.script({json(200, R"({"name": "svc", "envVars": [{"key": "DB_HOST", "value": "db1"}]})")});
  Traced t;
  ASSERT_TRUE(DoRawFull(t.ctx, server.url(), "GET", "/", std::monostate{}, t.options()));
  EXPECT_TRUE(hasLine(t.out.str(), R"({"envVars":[{"key":"DB_HOST","value":"***"}],"name":"svc"})")) << t.out.str();
}

TEST(Trace, LargeResponseIsAnnouncedAndCut) {
  std::string big = "[";
  while (big.size() < 4980) big += "\"abcdefgh\",";
  big += "\"end\"]";
  big.insert(1, std::string(5000 - big.size(), ' '));
  ASSERT_EQ(big.size(), 5000u);
  TestServer server;
  server.script({json(200, big)});
  Traced t;
  auto ok = DoRawFull(t.ctx, server.url(), "GET", "/", std::monostate{}, t.options());
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->Body, big);
  std::string trace = t.out.str();
  EXPECT_NE(trace.find("< [body at least 4097 bytes, showing first 4096]\n" + big.substr(0, 4096) + "\n\n"),
            std::string::npos);
}

TEST(Trace, NonTextBodiesAreNotDumped) {
  for (const char* type : {"application/problem+json", "image/png"}) {
    TestServer server;
    server.script({Reply{404, R"({"title": "not found", "detail": "nothing"})", type}});
    Traced t;
    auto got = DoRawFull(t.ctx, server.url(), "GET", "/x", std::monostate{}, t.options());
    ASSERT_FALSE(got);
    std::string trace = t.out.str();
    EXPECT_TRUE(hasLine(trace, std::string("< Content-Type: ") + type)) << trace;
    EXPECT_EQ(trace.find("[body"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("not found"), std::string::npos) << trace;
    EXPECT_TRUE(std::regex_search(trace, std::regex(R"(< 404 Not Found \([^)]+\)\n)")));
  }
}

TEST(Trace, APIKeyHeaderIsMaskedWhateverItsName) {
  TestServer server;
  server.script({json(200, "")});
  Traced t;
  auto opts = t.options();
  opts.Auth = std::make_shared<APIKeyAuth>("k-secret", "X-Tenant-Auth");
  opts.Headers = {{"X-Request-Id", "r1"}};
  ASSERT_TRUE(DoRawFull(t.ctx, server.url(), "GET", "/", std::monostate{}, opts));
  std::string trace = t.out.str();
  EXPECT_TRUE(hasLine(trace, "> X-Tenant-Auth: ***")) << trace;
  EXPECT_TRUE(hasLine(trace, "> X-Request-Id: r1"));
  EXPECT_EQ(trace.find("k-secret"), std::string::npos);
}

TEST(Trace, ConnectionFailureLine) {
  std::string url = "http://127.0.0.1:" + std::to_string(testkit::closedPort());
  Traced t;
  auto got = DoRawFull(t.ctx, url, "GET", "/x", std::monostate{}, t.options());
  ASSERT_FALSE(got);
  std::string trace = t.out.str();
  // The cause text without the "GET <url>: " the exchange puts in front of it.
  std::string cause = got.error().text().substr(("GET " + url + "/x: ").size());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(trace, m, std::regex(R"(\n< error: (.*) \(([0-9.]+(ns|µs|ms|s))\)\n\n$)"))) << trace;
  EXPECT_EQ(m[1].str(), cause);
}

TEST(Trace, RetryLinesBetweenRequestAndFinalResponse) {
  TestServer server;
  Reply limited = json(429, "slow down");
  limited.headers = {{"Retry-After", "Fri, 01 Jan 2100 00:00:00 GMT"}};
  Reply limited2 = json(429, "slow down");
  limited2.headers = {{"Retry-After", "120"}};
  server.script({json(503, "busy"), limited, limited2, Reply{200, "ok", "text/plain"}});
  Traced t;
  auto opts = t.options();
  opts.Timeout = 10min;  // the waits add up to more than the default limit of 30 s
  auto ok = DoRawFull(t.ctx, server.url(), "GET", "/r", std::monostate{}, opts);
  ASSERT_TRUE(ok) << ok.error().text();
  std::string trace = t.out.str();
  auto l = lines(trace);
  std::vector<std::string> retries;
  for (const auto& line : l)
    if (line.starts_with("[retry")) retries.push_back(line);
  EXPECT_EQ(retries, (std::vector<std::string>{
                         "[retry 1/3] 503 Service Unavailable - waiting 1s (backoff)",
                         "[retry 2/3] 429 Too Many Requests - waiting 2s (Retry-After=Fri, 01 Jan 2100 00:00:00 GMT)",
                         "[retry 3/3] 429 Too Many Requests - waiting 2m0s (Retry-After=120)",
                     }));
  // One traced request, one traced (final) response.
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.starts_with("> GET "); }), 1);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.starts_with("< 200 OK ("); }), 1);
  EXPECT_TRUE(hasLine(trace, "< [body 2 bytes]"));
  EXPECT_TRUE(trace.find("[retry 3/3]") < trace.find("< 200 OK"));
}

TEST(Trace, FormBodyMasked) {
  TestServer server;
  server.script({json(200, "")});
  Traced t;
  ASSERT_TRUE(DoRawFull(t.ctx, server.url(), "POST", "/token",
                        FormValues{{"username", {"ann"}}, {"password", {"pw"}}}, t.options()));
  EXPECT_TRUE(hasLine(t.out.str(), "password=***&username=ann")) << t.out.str();
}

// A secret must not reach the trace or an error message, whatever shape the exchange has.
TEST(Trace, CanaryNeverShows) {
  const std::string canary = "canary-7d1e";
  const std::string padding(6000, 'p');
  struct Case {
    std::string name;
    std::string host;  // "" is the server's own URL
    std::string method, path;
    BodyValue body;
    std::vector<Reply> replies;
    std::string wantLine;  // a masked line the trace shows
  };
  const std::vector<Case> cases = {
      {"JSON request cut for display", "", "POST", "/login",
       RawBody{R"({"password": ")" + canary + R"(", "note": ")" + padding + R"("})"},
       {json(200, "{}")}, R"(> [body at least 1025 bytes, showing first 1024])"},
      {"JSON answer cut for display", "", "GET", "/token", std::monostate{},
       {json(200, R"({"access_token": ")" + canary + R"(", "note": ")" + padding + R"("})")},
       "< [body at least 4097 bytes, showing first 4096]"},
      {"JSON sent as text/plain", "", "GET", "/token", std::monostate{},
       {Reply{200, R"({"refresh_token": ")" + canary + R"("})", "text/plain"}}, R"({"refresh_token":"***"})"},
      {"token in a Location query", "", "GET", "/start", std::monostate{},
       {json(302, "", {{"Location", "/cb?state=1&access_token=" + canary}}), json(200, "{}")},
       "< Location: /cb?state=1&access_token=***"},
      {"password in the host URL", "userinfo", "GET", "/missing", std::monostate{}, {json(404, "gone")},
       "> GET http://u:***@127.0.0.1:{port}/missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.script(c.replies);
    const std::string port = std::to_string(server.port());
    const std::string host = c.host.empty() ? server.url() : "http://u:" + canary + "@127.0.0.1:" + port;
    Traced t;
    auto got = DoRawFull(t.ctx, host, c.method, c.path, c.body, t.options());
    const std::string trace = t.out.str();
    EXPECT_EQ(trace.find(canary), std::string::npos) << trace;
    if (!got) {
      EXPECT_EQ(got.error().text().find(canary), std::string::npos) << got.error().text();
    }
    std::string want = c.wantLine;
    if (auto at = want.find("{port}"); at != std::string::npos) want.replace(at, 6, port);
    EXPECT_TRUE(hasLine(trace, want)) << trace;
    // The caller still gets everything unmasked.
    ASSERT_FALSE(server.requests().empty());
    if (c.method == "POST") {
      EXPECT_NE(server.requests()[0].body.find(canary), std::string::npos);
    }
  }
}

TEST(Trace, ErrorMessagesHideTheHostPassword) {
  const std::string canary = "canary-7d1e";
  const std::string host = "http://u:" + canary + "@127.0.0.1:" + std::to_string(testkit::closedPort());
  Traced t;
  auto refused = DoRawFull(t.ctx, host, "GET", "/x?access_token=" + canary, std::monostate{},
                           t.options());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text().find(canary), std::string::npos) << refused.error().text();
  EXPECT_TRUE(refused.error().text().starts_with("GET http://u:***@127.0.0.1:")) << refused.error().text();
  EXPECT_EQ(t.out.str().find(canary), std::string::npos) << t.out.str();

  auto unparsable = DoRawFull(t.ctx, "http://u:" + canary + "@exa mple", "GET", "/", std::monostate{},
                              {});
  ASSERT_FALSE(unparsable);
  EXPECT_EQ(unparsable.error().text().find(canary), std::string::npos) << unparsable.error().text();
}

}  // namespace
}  // namespace ferno::http
