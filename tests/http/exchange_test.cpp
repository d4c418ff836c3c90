// Whole exchanges against an in-process server: retries, status handling, the refresh after a 401,
// time limits, TLS and redirects.
#include <chrono>

#include <gtest/gtest.h>

#include "http/client.h"
#include "http/curl_transport.h"
#include "http/http_error.h"
#include "http/transport_failure.h"
#include "tests/testkit/fake_clock.h"
#include "tests/testkit/test_server.h"

namespace ferno::http {
namespace {

using namespace std::chrono_literals;
using testkit::FakeClock;
using testkit::json;
using testkit::Reply;
using testkit::Scheme;
using testkit::TestServer;

// A context on fake time: retry waits only move the clock on.
struct FakeTime {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  Context ctx = testkit::contextWith(clock);
};

// The whole seconds between consecutive requests, from their fake-time stamps.
std::vector<long> waitsBetween(const std::vector<testkit::Request>& requests) {
  std::vector<long> out;
  for (std::size_t i = 1; i < requests.size(); ++i) {
    const auto wait = std::chrono::duration_cast<std::chrono::seconds>(requests[i].at - requests[i - 1].at);
    out.push_back(static_cast<long>(wait.count()));
  }
  return out;
}

TEST(Retry, Sequences) {
  struct Case {
    std::string name, method;
    int retries;
    std::vector<Reply> replies;
    int wantAttempts;
    std::vector<long> wantWaits;
    int wantStatus;  // 0: success
    std::string wantBody;
  };
  const std::vector<Case> cases = {
      {"503 four times", "GET", 0,
       {json(503, "one"), json(503, "two"), json(503, "three"), json(503, "four"), json(200, "late")},
       4, {1, 2, 4}, 503, "four"},
      {"Retry-After 7", "GET", 0, {json(429, "", {{"Retry-After", "7"}}), json(200, "ok")}, 2, {7}, 0, "ok"},
      {"Retry-After 301", "GET", 0, {json(429, "", {{"Retry-After", "301"}}), json(200, "ok")}, 2, {1}, 0, "ok"},
      {"Retry-After 0", "GET", 0, {json(429, "", {{"Retry-After", "0"}}), json(200, "ok")}, 2, {1}, 0, "ok"},
      {"Retry-After date", "HEAD", 0,
       {json(503, "", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}), json(502), json(200)}, 3, {1, 2}, 0, ""},
      {"POST not retried by default", "POST", 0, {json(503, "busy"), json(200, "ok")}, 1, {}, 503, "busy"},
      {"POST with Retries 2", "POST", 2, {json(503), json(500), json(504, "last"), json(200)}, 3, {1, 2}, 504,
       "last"},
      {"DELETE with Retries 2 recovers", "DELETE", 2, {json(502), json(204)}, 2, {1}, 0, ""},
      {"501 never retried", "GET", 0, {json(501, "no"), json(200)}, 1, {}, 501, "no"},
      {"400 never retried", "GET", 5, {json(400, "bad"), json(200)}, 1, {}, 400, "bad"},
      {"no retry layer", "GET", -1, {json(503, "x"), json(200)}, 1, {}, 503, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.script(c.replies);
    FakeTime time;
    server.stampWith(time.clock);
    ClientOptions opts;
    opts.Retries = c.retries;
    BodyValue body = c.method == "POST" ? BodyValue(RawBody{"{\"n\":1}"}) : BodyValue(std::monostate{});
    auto result = DoRawFull(time.ctx, server.url(), c.method, "/items?x=1", body, opts);
    auto requests = server.requests();
    EXPECT_EQ(static_cast<int>(requests.size()), c.wantAttempts);
    EXPECT_EQ(waitsBetween(requests), c.wantWaits);
    for (const auto& r : requests) {
      EXPECT_EQ(r.method, c.method);
      EXPECT_EQ(r.path, "/items?x=1");
      if (c.method == "POST") {
        EXPECT_EQ(r.body, "{\"n\":1}");
      }
    }
    if (c.wantStatus == 0) {
      ASSERT_TRUE(result) << result.error().text();
      EXPECT_EQ(result->Body, c.wantBody);
    } else {
      ASSERT_FALSE(result);
      const auto* e = find<HTTPError>(result.error());
      ASSERT_NE(e, nullptr) << result.error().text();
      EXPECT_EQ(e->Status, c.wantStatus);
      EXPECT_EQ(e->Body, c.wantBody);
      EXPECT_EQ(e->Method, c.method);
      EXPECT_EQ(e->URL, server.url() + "/items?x=1");
    }
  }
}

TEST(Status, EmptySuccessAndNotModified) {
  TestServer server;
  server.script({json(204)});
  auto ok = DoRawFull(Context::background(), server.url(), "DELETE", "/a", std::monostate{}, {});
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->StatusCode, 204);
  EXPECT_EQ(ok->Body, "");

  server.script({json(304)});
  std::string errorBody = "untouched";
  auto notModified = DoRaw(Context::background(), server.url(), "GET", "/a", std::monostate{}, {}, &errorBody);
  ASSERT_FALSE(notModified);
  const auto* e = find<HTTPError>(notModified.error());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Status, 304);
  EXPECT_EQ(errorBody, "");
}

TEST(Status, SuccessCarriesHeadersAndStatus) {
  TestServer server;
  server.script({json(201, "{\"id\":1}", {{"X-Trace", "t1"}})});
  auto ok = DoRawFull(Context::background(), server.hostPort().insert(0, "http://"), "POST", "/a",
                      RawBody{"{}"}, {});
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->StatusCode, 201);
  EXPECT_EQ(ok->Body, "{\"id\":1}");
  EXPECT_EQ(ok->Header.get("x-trace"), "t1");
  EXPECT_EQ(ok->Header.get("Content-Type"), "application/json");
}

TEST(Status, ErrorBodyIsCutInTheMessageAndHandedBackWhole) {
  TestServer server;
  std::string body(300, 'e');
  server.script({json(400, body)});
  std::string errorBody;
  auto got = DoRaw(Context::background(), server.url(), "GET", "/x", std::monostate{}, {}, &errorBody);
  ASSERT_FALSE(got);
  EXPECT_EQ(errorBody, body);
  EXPECT_EQ(got.error().text(),
            "GET " + server.url() + "/x: HTTP 400: " + std::string(200, 'e') + "\xE2\x80\xA6");
}

TEST(Headers, WhatTheServerReceives) {
  TestServer server;
  server.script({json(200, "{}")});
  ClientOptions opts;
  opts.Auth = std::make_shared<APIKeyAuth>("k-123", "x-custom-key");
  opts.UserAgent = "vorn";
  opts.Headers = {{"accept", "application/yaml"}, {"x-extra", "1"}};
  auto ok = DoRawFull(Context::background(), server.url(), "POST", "/h", FormValues{{"b", {"2"}}, {"a", {"1 2"}}}, opts);
  ASSERT_TRUE(ok) << ok.error().text();
  auto r = server.requests().at(0);
  EXPECT_EQ(r.header("X-Custom-Key"), "k-123");
  EXPECT_EQ(r.header("Accept"), "application/yaml");
  EXPECT_EQ(r.header("User-Agent"), "vorn");
  EXPECT_EQ(r.header("X-Extra"), "1");
  EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.body, "a=1+2&b=2");
  EXPECT_FALSE(r.hasHeader("Authorization"));
  EXPECT_FALSE(r.hasHeader("Expect"));
}

TEST(Headers, ValueWithLineBreakIsRefused) {
  TestServer server;
  ClientOptions opts;
  opts.Headers = {{"X-Evil", "a\r\nInjected: yes"}};
  auto got = DoRawFull(Context::background(), server.url(), "GET", "/", std::monostate{}, opts);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(), "GET " + server.url() + "/: invalid header field value for \"X-Evil\"");
  EXPECT_TRUE(server.requests().empty());
}

TEST(Refresh, After401OneRepeatWithTheNewCredential) {
  TestServer server;
  server.handle([](const testkit::Request& r) {
    return r.header("Authorization") == "Bearer new" ? json(200, "fine") : json(401, "expired");
  });
  int calls = 0;
  ClientOptions opts;
  opts.Auth = std::make_shared<BearerAuth>("old");
  opts.RefreshAuth = [&](const Context&) -> Result<std::shared_ptr<const Authenticator>> {
    ++calls;
    return std::make_shared<BearerAuth>("new");
  };
  auto ok = DoRawFull(Context::background(), server.url(), "POST", "/p?q=1", RawBody{"{\"a\":1}"}, opts);
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->Body, "fine");
  EXPECT_EQ(calls, 1);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer old");
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer new");
  for (const auto& r : requests) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/p?q=1");
    EXPECT_EQ(r.body, "{\"a\":1}");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
  }
}

TEST(Refresh, SecondRejectionIsReturnedWithoutAnotherRefresh) {
  TestServer server;
  server.script({json(401, "no")});
  int calls = 0;
  ClientOptions opts;
  opts.RefreshAuth = [&](const Context&) -> Result<std::shared_ptr<const Authenticator>> {
    ++calls;
    return std::make_shared<BearerAuth>("new");
  };
  auto got = DoRawFull(Context::background(), server.url(), "GET", "/", std::monostate{}, opts);
  ASSERT_FALSE(got);
  ASSERT_NE(find<HTTPError>(got.error()), nullptr);
  EXPECT_EQ(find<HTTPError>(got.error())->Status, 401);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(Refresh, FailedRefreshIsWrapped) {
  TestServer server;
  server.script({json(401, "no")});
  ClientOptions opts;
  opts.RefreshAuth = [](const Context&) -> Result<std::shared_ptr<const Authenticator>> {
    return fail("token endpoint down");
  };
  auto got = DoRawFull(Context::background(), server.url(), "GET", "/", std::monostate{}, opts);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(), "refresh auth after 401: token endpoint down");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(Refresh, OtherStatusesAndNoCallbackDoNotRefresh) {
  TestServer server;
  server.script({json(403, "forbidden")});
  int calls = 0;
  ClientOptions opts;
  opts.RefreshAuth = [&](const Context&) -> Result<std::shared_ptr<const Authenticator>> {
    ++calls;
    return std::make_shared<BearerAuth>("new");
  };
  EXPECT_FALSE(DoRawFull(Context::background(), server.url(), "GET", "/", std::monostate{}, opts));
  EXPECT_EQ(calls, 0);
  server.script({json(401, "no")});
  EXPECT_FALSE(DoRawFull(Context::background(), server.url(), "GET", "/", std::monostate{}, ClientOptions{}));
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(Failures, NoResponse) {
  int port = testkit::closedPort();
  std::string url = "http://127.0.0.1:" + std::to_string(port);
  FakeTime time;
  auto refused = DoRawFull(time.ctx, url, "GET", "/x", std::monostate{}, ClientOptions{});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().text().starts_with("GET " + url + "/x: ")) << refused.error().text();
  EXPECT_EQ(find<HTTPError>(refused.error()), nullptr);
  EXPECT_TRUE(isTransportFailure(refused.error(), TransportFailureKind::Connect)) << refused.error().text();
  EXPECT_EQ(time.clock->elapsedSeconds(), 0.0);  // connection failures are never retried

  TestServer server;
  ClientOptions tiny;
  tiny.Timeout = 1ns;  // the limit is over before the first attempt
  auto late = DoRawFull(Context::background(), server.url(), "GET", "/x", std::monostate{}, tiny);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().text(), "GET " + server.url() + "/x: context deadline exceeded");
  EXPECT_TRUE(is(late.error(), Context::DeadlineExceeded()));
  EXPECT_TRUE(isTransportFailure(late.error(), TransportFailureKind::Timeout));

  auto ctx = Context::background().withCancel();
  ctx.cancel();
  auto cancelled = DoRawFull(ctx, server.url(), "GET", "/x", std::monostate{}, {});
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().text(), "GET " + server.url() + "/x: context canceled");
  EXPECT_TRUE(server.requests().empty());
}

TEST(TLS, VerificationUnlessInsecure) {
  TestServer server(testkit::Scheme::Https);
  server.script({json(200, "secure")});
  auto refused = DoRawFull(Context::background(), server.url(), "GET", "/t", std::monostate{}, {});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().text().starts_with("GET " + server.url() + "/t: ")) << refused.error().text();
  EXPECT_TRUE(isTransportFailure(refused.error(), TransportFailureKind::TLS)) << refused.error().text();
  EXPECT_TRUE(server.requests().empty());

  ClientOptions insecure;
  insecure.Insecure = true;
  auto ok = DoRawFull(Context::background(), server.hostPort(), "GET", "/t", std::monostate{}, insecure);
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->Body, "secure");
}

// A transport given in the options is used as is; Insecure does not reach it.
struct CannedTransport final : Transport {
  std::vector<Request> seen;
  Result<Response> roundTrip(const Request& request) override {
    seen.push_back(request);
    Response r;
    r.statusCode = 200;
    r.status = "200 OK";
    r.body = "canned";
    return r;
  }
};

TEST(Transport, GivenTransportIsTheBase) {
  auto canned = std::make_shared<CannedTransport>();
  ClientOptions opts;
  opts.Transport = canned;
  opts.Insecure = true;
  auto ok = DoRawFull(Context::background(), "api.example.test", "GET", "/v1/x", std::monostate{}, opts);
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->Body, "canned");
  ASSERT_EQ(canned->seen.size(), 1u);
  EXPECT_EQ(canned->seen[0].url, "https://api.example.test/v1/x");
  ASSERT_TRUE(canned->seen[0].ctx.deadline());  // the default 30-second limit applies
  auto left = *canned->seen[0].ctx.deadline() - std::chrono::steady_clock::now();
  EXPECT_GT(left, 25s);
  EXPECT_LE(left, 30s);
}

// Answers 503 first, then 200, keeping every request it saw.
struct FlakyTransport final : Transport {
  std::vector<Request> seen;
  Result<Response> roundTrip(const Request& request) override {
    seen.push_back(request);
    Response r;
    r.statusCode = seen.size() == 1 ? 503 : 200;
    r.status = seen.size() == 1 ? "503 Service Unavailable" : "200 OK";
    return r;
  }
};

// Answers 429 with a long Retry-After and, like a Ctrl-C during the exchange, cancels the caller's
// context.
struct InterruptedTransport final : Transport {
  Context caller;
  int attempts = 0;
  Result<Response> roundTrip(const Request&) override {
    ++attempts;
    caller.cancel();
    Response r;
    r.statusCode = 429;
    r.status = "429 Too Many Requests";
    r.header.set("Retry-After", "25");
    return r;
  }
};

TEST(Retry, AnInterruptEndsTheWait) {
  auto interrupted = std::make_shared<InterruptedTransport>();
  interrupted->caller = Context::background().withCancel();
  ClientOptions opts;
  opts.Transport = interrupted;
  auto got = DoRawFull(interrupted->caller, "api.example.test", "GET", "/", std::monostate{}, opts);
  ASSERT_FALSE(got);
  EXPECT_TRUE(is(got.error(), Context::Canceled())) << got.error().text();
  EXPECT_EQ(interrupted->attempts, 1);
}

TEST(Transport, OneTimeLimitCoversEveryAttempt) {
  auto flaky = std::make_shared<FlakyTransport>();
  FakeTime time;
  ClientOptions opts;
  opts.Transport = flaky;
  opts.Timeout = 10s;
  auto ok = DoRawFull(time.ctx, "api.example.test", "GET", "/", std::monostate{}, opts);
  ASSERT_TRUE(ok) << ok.error().text();
  ASSERT_EQ(flaky->seen.size(), 2u);
  ASSERT_TRUE(flaky->seen[0].ctx.deadline());
  EXPECT_EQ(flaky->seen[0].ctx.deadline(), flaky->seen[1].ctx.deadline());
  EXPECT_LE(*flaky->seen[0].ctx.deadline() - time.clock->now(), 10s);
}

TEST(Redirects, CredentialsStayWithTheirHost) {
  TestServer target;
  target.script({json(200, "landed")});
  TestServer origin;
  const std::string elsewhere = target.url() + "/landing";
  origin.handle([&](const testkit::Request& r) {
    if (r.path == "/same") return json(302, "", {{"Location", "/final"}});
    if (r.path == "/final") return json(200, "same host");
    return json(307, "", {{"Location", elsewhere}});
  });

  struct Case {
    std::string name;
    std::shared_ptr<const Authenticator> auth;
    std::string header;
  };
  const Case cases[] = {
      {"bearer", std::make_shared<BearerAuth>("tok"), "Authorization"},
      {"basic", std::make_shared<BasicAuth>("u", "p"), "Authorization"},
      {"api key", std::make_shared<APIKeyAuth>("k1", "X-Tenant-Auth"), "X-Tenant-Auth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClientOptions opts;
    opts.Auth = c.auth;
    opts.Headers = {{"X-Request-Id", "r1"}};
    auto cross = DoRawFull(Context::background(), origin.url(), "POST", "/start", RawBody{"{\"a\":1}"}, opts);
    ASSERT_TRUE(cross) << cross.error().text();
    EXPECT_EQ(cross->Body, "landed");
    auto landed = target.requests().back();
    EXPECT_EQ(landed.path, "/landing");
    EXPECT_EQ(landed.method, "POST");  // 307 keeps method and body
    EXPECT_EQ(landed.body, "{\"a\":1}");
    EXPECT_FALSE(landed.hasHeader(c.header));
    EXPECT_EQ(landed.header("X-Request-Id"), "r1");
    EXPECT_TRUE(origin.requests().back().hasHeader(c.header));

    auto same = DoRawFull(Context::background(), origin.url(), "GET", "/same", std::monostate{}, opts);
    ASSERT_TRUE(same) << same.error().text();
    EXPECT_EQ(same->Body, "same host");
    EXPECT_TRUE(origin.requests().back().hasHeader(c.header));
    EXPECT_EQ(origin.requests().back().path, "/final");
  }
}

// Answers the first request with a redirect to `location`, every later one 200, keeping what it saw.
struct RedirectingTransport final : Transport {
  std::string location;
  std::vector<Request> seen;
  explicit RedirectingTransport(std::string to) : location(std::move(to)) {}
  Result<Response> roundTrip(const Request& request) override {
    seen.push_back(request);
    Response r;
    r.statusCode = seen.size() == 1 ? 302 : 200;
    r.status = seen.size() == 1 ? "302 Found" : "200 OK";
    if (seen.size() == 1) r.header.set("Location", location);
    return r;
  }
};

TEST(Redirects, CredentialsStayWithTheirOrigin) {
  const std::string canary = "canary-51ab";
  struct Case {
    std::string name, from, location;
    bool keeps;
  };
  const Case cases[] = {
      {"https to http, same host and port", "https://api.test:8443", "http://api.test:8443/next", false},
      {"https to http on the https port", "https://api.test", "http://api.test:443/next", false},
      {"https to http, default ports", "https://api.test", "http://api.test/next", false},
      {"http to https, same host and port", "http://api.test:8080", "https://api.test:8080/next", false},
      {"another host", "https://api.test", "https://other.test/next", false},
      {"another port", "https://api.test", "https://api.test:8443/next", false},
      {"relative", "https://api.test", "/next", true},
      {"same origin spelled out", "https://api.test", "HTTPS://API.test:443/next", true},
  };
  struct Kind {
    std::string name;
    std::shared_ptr<const Authenticator> auth;
    std::string header;
  };
  const Kind kinds[] = {
      {"bearer", std::make_shared<BearerAuth>(canary), "Authorization"},
      {"basic", std::make_shared<BasicAuth>("u", canary), "Authorization"},
      {"api key", std::make_shared<APIKeyAuth>(canary, "X-Tenant-Auth"), "X-Tenant-Auth"},
      {"cookie", nullptr, "Cookie"},
  };
  for (const auto& c : cases) {
    for (const auto& k : kinds) {
      SCOPED_TRACE(c.name + " / " + k.name);
      auto transport = std::make_shared<RedirectingTransport>(c.location);
      ClientOptions opts;
      opts.Transport = transport;
      opts.Auth = k.auth;
      if (!k.auth) opts.Headers = {{"Cookie", "sid=" + canary}};
      auto got = DoRawFull(Context::background(), c.from, "GET", "/start", std::monostate{}, opts);
      ASSERT_TRUE(got) << got.error().text();
      ASSERT_EQ(transport->seen.size(), 2u);
      EXPECT_TRUE(transport->seen[0].header.has(k.header));
      EXPECT_EQ(transport->seen[1].header.has(k.header), c.keeps);
    }
  }
}

TEST(Redirects, NotFollowedWhenTheClientSaysSo) {
  TestServer elsewhere;
  elsewhere.always(json(200, "taken"));
  TestServer server;
  server.always(json(307, "moved", {{"Location", elsewhere.url() + "/token"}}));
  ClientOptions opts;
  opts.FollowRedirects = false;
  auto got = DoRawFull(Context::background(), server.url(), "POST", "/token", RawBody{R"({"refresh_token":"r"})"},
                       opts);
  ASSERT_FALSE(got);
  const auto* status = find<HTTPError>(got.error());
  ASSERT_NE(status, nullptr) << got.error().text();
  EXPECT_EQ(status->Status, 307);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(Redirects, SeeOtherBecomesGetAndLoopsAreBounded) {
  TestServer server;
  server.handle([](const testkit::Request& r) {
    if (r.path == "/create") return json(303, "", {{"Location", "/result"}});
    if (r.path == "/result") return json(200, r.method + ":" + r.body + ":" + r.header("Content-Type"));
    return json(302, "", {{"Location", "/loop"}});
  });
  auto seeOther = DoRawFull(Context::background(), server.url(), "POST", "/create", RawBody{"{}"}, {});
  ASSERT_TRUE(seeOther) << seeOther.error().text();
  EXPECT_EQ(seeOther->Body, "GET::");

  auto before = server.requests().size();
  auto loop = DoRawFull(Context::background(), server.url(), "GET", "/loop", std::monostate{}, {});
  ASSERT_FALSE(loop);
  EXPECT_EQ(loop.error().text(), "GET " + server.url() + "/loop: stopped after 10 redirects");
  EXPECT_EQ(server.requests().size() - before, 11u);
}

TEST(Redirects, RedirectWithoutLocationIsAnError) {
  TestServer server;
  server.script({json(302, "moved somewhere")});
  auto got = DoRawFull(Context::background(), server.url(), "GET", "/", std::monostate{}, {});
  ASSERT_FALSE(got);
  ASSERT_NE(find<HTTPError>(got.error()), nullptr);
  EXPECT_EQ(find<HTTPError>(got.error())->Status, 302);
}


TEST(BodySink, SuccessBodiesStreamIntoTheSinkOthersStayInTheResponse) {
  TestServer server;
  const std::string big(300 * 1024, 'x');
  server.handle([&](const testkit::Request& r) {
    if (r.path == "/moved") return json(302, "redirect body", {{"Location", "/big"}});
    if (r.path == "/big") return json(200, big);
    return json(404, "not here");
  });
  Client client(newCurlTransport(false), 10s, {});
  std::string received;
  int pieces = 0;
  Request request;
  request.method = "GET";
  request.bodySink = [&](std::string_view chunk) -> Status {
    received += chunk;
    ++pieces;
    return {};
  };

  request.url = server.url() + "/moved";
  auto ok = client.Do(request);
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->statusCode, 200);
  EXPECT_TRUE(ok->body.empty());
  EXPECT_EQ(received, big);  // only the final answer's body, not the redirect's
  EXPECT_GT(pieces, 1);

  received.clear();
  request.url = server.url() + "/missing";
  auto missing = client.Do(request);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->body, "not here");
  EXPECT_TRUE(received.empty());

  request.url = server.url() + "/big";
  request.bodySink = [](std::string_view) -> Status { return fail("disk full"); };
  auto failed = client.Do(request);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "disk full");
}

TEST(BodySink, TheOptionsSinkGetsOnlyTheFinalSuccessBody) {
  // Retried answers, the 401 before a refresh and redirects are never final: their bodies must not
  // reach a sink that writes as it goes, since nothing written can be taken back.
  struct Case {
    std::string name;
    std::vector<Reply> replies;
    int wantStatus;  // 0: success
    std::string wantSunk, wantErrorBody;
  };
  const std::vector<Case> cases = {
      {"retried 503", {json(503, "busy"), json(200, "done")}, 0, "done", ""},
      {"refresh after 401", {json(401, "expired"), json(200, "fresh")}, 0, "fresh", ""},
      {"redirect", {json(302, "moved", {{"Location", "/items"}}), json(200, "there")}, 0, "there", ""},
      {"error", {json(404, "not here")}, 404, "", "not here"},
      {"empty success", {json(204)}, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.script(c.replies);
    FakeTime time;
    ClientOptions opts;
    opts.RefreshAuth = [](const Context&) -> Result<std::shared_ptr<const Authenticator>> {
      return std::make_shared<BearerAuth>("new");
    };
    std::string sunk;
    opts.BodySink = [&](std::string_view piece) -> Status {
      sunk += piece;
      return {};
    };
    auto result = DoRawFull(time.ctx, server.url(), "GET", "/items", std::monostate{}, opts);
    EXPECT_EQ(sunk, c.wantSunk);
    if (c.wantStatus == 0) {
      ASSERT_TRUE(result) << result.error().text();
      EXPECT_EQ(result->Body, "");
    } else {
      ASSERT_FALSE(result);
      const auto* e = find<HTTPError>(result.error());
      ASSERT_NE(e, nullptr) << result.error().text();
      EXPECT_EQ(e->Status, c.wantStatus);
      EXPECT_EQ(e->Body, c.wantErrorBody);
    }
  }
}

// Every exchange of one command goes over the connection (and TLS session) the first one opened:
// the calls one after another that pages and polls make, and the repeat after a 401.
TEST(Connections, OneConnectionForEveryExchangeToTheSameOrigin) {
  for (Scheme scheme : {Scheme::Http, Scheme::Https}) {
    SCOPED_TRACE(scheme == Scheme::Http ? "http" : "https");
    TestServer server(scheme);
    server.handle([](const testkit::Request& r) {
      return r.header("Authorization") == "Bearer new" || r.path != "/refresh" ? json(200, "[1]") : json(401, "expired");
    });
    ClientOptions given;
    given.Insecure = true;  // the test server's own certificate
    given.Auth = std::make_shared<BearerAuth>("old");
    given.RefreshAuth = [](const Context&) -> Result<std::shared_ptr<const Authenticator>> {
      return std::make_shared<BearerAuth>("new");
    };
    // As a command keeps them for all its exchanges.
    const ClientOptions opts = withOwnTransport(given);
    for (const char* path : {"/page?n=1", "/page?n=2", "/refresh", "/page?n=3"}) {
      auto got = DoRawFull(Context::background(), server.url(), "GET", path, std::monostate{}, opts);
      ASSERT_TRUE(got) << got.error().text();
    }
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);  // three pages, the 401 and its repeat
    EXPECT_EQ(requests[3].header("Authorization"), "Bearer new");
    for (const auto& r : requests) EXPECT_EQ(r.clientPort, requests[0].clientPort) << r.path;
  }
}

}  // namespace
}  // namespace ferno::http
