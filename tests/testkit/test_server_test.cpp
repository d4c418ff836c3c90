/*
 * Drives TestServer over real connections with an httplib client and checks both sides: the reply
 * the client gets and the request the server recorded. Most tests set a script or handler first
 * and then send requests one after another, since scripted replies are matched to requests by
 * arrival order. The HTTPS test builds its own clients, because trust in the certificate is what
 * it varies.
 */
#include "tests/testkit/test_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "tests/testkit/test_certificate.h"

namespace ferno::testkit {
namespace {

// Makes a new client for each call, with one header for the lookup tests. The result is empty when
// no response came, so callers assert it before using `->`.
httplib::Result send(const TestServer& server, const std::string& method, const std::string& target,
                     const std::string& body = "") {
  httplib::Client client("127.0.0.1", server.port());
  httplib::Request request;
  request.method = method;
  request.path = target;
  request.body = body;
  request.set_header("X-Mixed-Case", "yes");
  return client.send(request);
}

TEST(TestServerTest, ScriptedRepliesComeInOrderAndTheLastRepeats) {
  TestServer server;
  server.script({json(503, "busy", {{"Retry-After", "3"}}), Reply{200, "done", "text/plain"}});
  auto first = send(server, "GET", "/a");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 503);
  EXPECT_EQ(first->body, "busy");
  EXPECT_EQ(first->get_header_value("Retry-After"), "3");
  EXPECT_EQ(first->get_header_value("Content-Type"), "application/json");
  // The second and third requests: the script has two replies, so the third shows the last one
  // repeating.
  for (int i = 0; i < 2; ++i) {
    auto later = send(server, "GET", "/a");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->status, 200);
    EXPECT_EQ(later->body, "done");
    EXPECT_EQ(later->get_header_value("Content-Type"), "text/plain");
  }
}

TEST(TestServerTest, RecordsEachRequestAsSent) {
  TestServer server;
  server.always(json(200, "{}"));
  ASSERT_TRUE(send(server, "PUT", "/things/1?x=a%20b", "payload"));
  ASSERT_TRUE(send(server, "DELETE", "/other"));
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "PUT");
  EXPECT_EQ(seen[0].path, "/things/1?x=a%20b");
  EXPECT_EQ(seen[0].body, "payload");
  // Header names compare without regard to case, so neither spelling here needs to match the one
  // sent.
  EXPECT_EQ(seen[0].header("x-mixed-case"), "yes");
  EXPECT_TRUE(seen[0].hasHeader("X-MIXED-CASE"));
  EXPECT_FALSE(seen[0].hasHeader("Authorization"));
  // A missing header reads as an empty string; only hasHeader tells it from one sent empty.
  EXPECT_EQ(seen[0].header("Authorization"), "");
  auto other = server.requestsTo("/other");
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].method, "DELETE");
  EXPECT_TRUE(server.requestsTo("/things/1").empty());  // the query is part of the path as sent
}

TEST(TestServerTest, AHandlerAnswersFromTheRequest) {
  TestServer server;
  // Set first so that the 200 and 404 below prove the handler took over from the script; otherwise
  // both would be 500.
  server.always(json(500));
  server.handle([](const Request& r) { return json(r.path == "/ok" ? 200 : 404, r.method); });
  auto ok = send(server, "POST", "/ok");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "POST");
  auto missing = send(server, "GET", "/nope");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST(TestServerTest, EmptyBodiesAndNothingScripted) {
  TestServer server;
  auto unscripted = send(server, "GET", "/");
  ASSERT_TRUE(unscripted);
  EXPECT_EQ(unscripted->status, 404);
  EXPECT_EQ(unscripted->body, R"({"error":"nothing scripted"})");

  // One request has already been answered, yet the next gets the first reply here, because a
  // script starts at the request that follows it. The three replies cover an empty body with a
  // type, a status that forbids a body, and an empty body without a type.
  server.script({json(200), json(204), Reply{200, "", ""}});
  auto empty = send(server, "GET", "/");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->get_header_value("Content-Type"), "application/json");
  auto noContent = send(server, "GET", "/");
  ASSERT_TRUE(noContent);
  EXPECT_EQ(noContent->status, 204);
  EXPECT_FALSE(noContent->has_header("Content-Type"));
  auto untyped = send(server, "GET", "/");
  ASSERT_TRUE(untyped);
  EXPECT_FALSE(untyped->has_header("Content-Type"));
}

TEST(TestServerTest, HttpsServesTheTestCertificate) {
  TestServer server(Scheme::Https);
  server.always(json(200, "secure"));
  EXPECT_EQ(server.url(), "https://" + server.hostPort());
  httplib::Client trusting(server.url());
  // The certificate is self-signed, so it serves as its own authority for this client.
  trusting.set_ca_cert_path(TestCertificate::get().certPath.c_str());
  auto ok = trusting.Get("/");
  ASSERT_TRUE(ok) << httplib::to_string(ok.error());
  EXPECT_EQ(ok->body, "secure");

  httplib::Client untrusting(server.url());  // the system's trusted certificates only
  EXPECT_FALSE(untrusting.Get("/"));
  // Still one: the untrusting client gives up during the TLS handshake, before it sends any HTTP
  // request that could be recorded.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(TestServerTest, NothingListensOnAClosedPort) {
  httplib::Client client("127.0.0.1", closedPort());
  // The connection is refused, which httplib reports as an empty result rather than an exception.
  EXPECT_FALSE(client.Get("/"));
}

}  // namespace
}  // namespace ferno::testkit
