// The stored device-login token refreshed end to end: ahead of expiry when an operation loads its
// host, and after a 401 through the transport's callback.
#include <gtest/gtest.h>

#include <mutex>

#include "auth/auth_command.h"
#include "cli/global_flags.h"
#include "http/client.h"
#include "runtime/host_resolution.h"
#include "tests/auth/auth_harness.h"
#include "tests/testkit/fake_clock.h"
#include "tests/testkit/test_server.h"

namespace ferno::auth {
namespace {

using testing::AuthEnv;
using testkit::FakeClock;
using testkit::json;
using testkit::Reply;
using testkit::TestServer;

// Logs in by the device flow against a local server, then checks when the stored token is renewed
// and what is written back. SetUp scripts the server and performs the login, so each test starts
// with at-1, rt-1 and an expiry 3600 seconds after the fake clock's start. A test moves the clock
// or queues refresh answers first, because loadForOperation may refresh at once. A later DoRaw
// with the returned options exercises the path through a 401.
class TokenRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.handle([this](const testkit::Request& s) -> Reply {
      // Serialises the handler, so two requests cannot take the same queued answer.
      std::lock_guard lock(mu);
      if (s.path == "/oauth/device")
        return json(200, R"({"device_code":"dc","verification_uri":"https://v","interval":1,"expires_in":60})");
      if (s.path == "/oauth/token")
        return json(200, R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":3600,"user":{"name":"Dev"}})");
      if (s.path == "/hello") return json(200, "{}");
      if (s.path == "/oauth/refresh") {
        // With nothing queued the refresh gets a 500, so a refresh the test did not plan for
        // cannot succeed. Queued answers are used in order, once each.
        if (refreshAnswers.empty()) return json(500, "{}");
        Reply r = refreshAnswers.front();
        refreshAnswers.erase(refreshAnswers.begin());
        return r;
      }
      // The whole header value is compared, so acceptedToken must include the "Bearer " prefix.
      if (s.path == "/things")
        return s.header("Authorization") == acceptedToken ? json(200, R"({"items":[]})") : json(401, "{}");
      return json(404, "{}");
    });
    // The context carries the fake clock, which makes the stored expiry predictable. A failed
    // assertion in SetUp keeps the test body from running without a login.
    auto r = testing::run(env.manifest(), {"auth", "login", "--hostname", server.url(), "--device-auth"}, "", &ctx);
    ASSERT_TRUE(r.status) << r.status.error().text();
  }

  // An operation's view: a root whose --hostname names the server.
  Result<runtime::HostClientOptions> loadForOperation(bool allowRefresh = true) {
    // The root is a member so that it stays alive while the test uses the returned options;
    // another call replaces it.
    root = testing::makeRoot(env.manifest());
    root->setContext(ctx);
    if (auto set = cli::hostnameFlag(*root)->set(server.url()); !set) return fail(set.error());
    return runtime::loadHostOptionsMaybeRefresh(*root, testing::factoryFor(env.manifest()), "", allowRefresh);
  }

  // Loads the hosts again on each call and so sees what a refresh has written. The entry must
  // exist, which the login in SetUp ensures.
  config::HostEntry stored() { return *env.loadHosts().Get(server.url()); }

  // Members are initialised in this order, so the clock must come before the context built from
  // it.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  const Context ctx = testkit::contextWith(clock);
  AuthEnv env{testing::deviceLoginManifest()};
  TestServer server;
  std::mutex mu;
  std::vector<Reply> refreshAnswers;
  std::string acceptedToken;
  std::unique_ptr<cli::Command> root;
};

TEST_F(TokenRefreshTest, LoginStoredARefreshableEntry) {
  auto entry = stored();
  EXPECT_EQ(entry.OAuthToken, "at-1");
  EXPECT_EQ(entry.OAuthRefreshToken, "rt-1");
  EXPECT_EQ(entry.OAuthExpiresAt, FakeClock::kStartUnix + 3600);
  EXPECT_EQ(entry.User, "Dev");
}

TEST_F(TokenRefreshTest, NotDueSixtyOneSecondsAhead) {
  // With 61 seconds left the token is still used as it is; the next test shows that 60 seconds
  // left is already due.
  clock->setUnix(FakeClock::kStartUnix + 3600 - 61);
  auto options = loadForOperation();
  ASSERT_TRUE(options) << options.error().text();
  EXPECT_TRUE(server.requestsTo("/oauth/refresh").empty());
  EXPECT_EQ(stored().OAuthToken, "at-1");
  // The callback is present even though no refresh was due, ready for a 401.
  EXPECT_TRUE(static_cast<bool>(options->Client.RefreshAuth));
}

TEST_F(TokenRefreshTest, RefreshedAheadOfExpiry) {
  refreshAnswers = {json(200, R"({"access_token":"at-2","expires_in":1800})")};
  const std::int64_t now = FakeClock::kStartUnix + 3600 - 60;
  clock->setUnix(now);
  auto options = loadForOperation();
  ASSERT_TRUE(options) << options.error().text();
  auto refreshes = server.requestsTo("/oauth/refresh");
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].method, "POST");
  EXPECT_EQ(refreshes[0].body, R"({"refresh_token":"rt-1"})");
  // The refresh token travels in the body alone; the old access token is not sent along.
  EXPECT_FALSE(refreshes[0].hasHeader("Authorization"));

  auto entry = stored();
  EXPECT_EQ(entry.OAuthToken, "at-2");
  EXPECT_EQ(entry.OAuthRefreshToken, "rt-1");  // kept: the answer had none
  // Counted from the time of the refresh, not from the old expiry: 3540 + 1800 gives 5340 seconds
  // after the clock's start.
  EXPECT_EQ(entry.OAuthExpiresAt, now + 1800);
  EXPECT_EQ(entry.User, "Dev");
  EXPECT_EQ(entry.LoginType, "oauth_device");

  // The options were returned after the refresh, so they must already carry at-2.
  acceptedToken = "Bearer at-2";
  auto body = http::DoRaw(ctx, server.url(), "GET", "/things", std::monostate{},
                          options->Client);
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(*body, R"({"items":[]})");
}

TEST_F(TokenRefreshTest, DryRunViewNeverRefreshes) {
  // The token expired an hour ago, so only the argument below holds the refresh back. It removes
  // the callback too, so a 401 could not trigger one either.
  clock->setUnix(FakeClock::kStartUnix + 7200);
  auto options = loadForOperation(/*allowRefresh=*/false);
  ASSERT_TRUE(options) << options.error().text();
  EXPECT_TRUE(server.requestsTo("/oauth/refresh").empty());
  EXPECT_FALSE(static_cast<bool>(options->Client.RefreshAuth));
}

TEST_F(TokenRefreshTest, RefreshedOnceAfterA401) {
  refreshAnswers = {json(200, R"({"access_token":"at-3","refresh_token":"rt-2","expires_in":0})")};
  // The server refuses at-1 although the clock says it is still valid, so only the 401 can cause
  // the refresh.
  acceptedToken = "Bearer at-3";
  auto options = loadForOperation();
  ASSERT_TRUE(options) << options.error().text();
  EXPECT_TRUE(server.requestsTo("/oauth/refresh").empty());  // not due yet

  auto body = http::DoRaw(ctx, server.url(), "GET", "/things", std::monostate{},
                          options->Client);
  ASSERT_TRUE(body) << body.error().text();
  auto things = server.requestsTo("/things");
  // The refused request and one repeat with the new token.
  ASSERT_EQ(things.size(), 2u);
  EXPECT_EQ(things[0].header("Authorization"), "Bearer at-1");
  EXPECT_EQ(things[1].header("Authorization"), "Bearer at-3");
  auto refreshes = server.requestsTo("/oauth/refresh");
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].body, R"({"refresh_token":"rt-1"})");

  auto entry = stored();
  EXPECT_EQ(entry.OAuthToken, "at-3");
  EXPECT_EQ(entry.OAuthRefreshToken, "rt-2");
  EXPECT_EQ(entry.OAuthExpiresAt, 0);  // expires_in 0: no expiry recorded
}

TEST_F(TokenRefreshTest, RefusedRefreshAfterA401FailsAndKeepsTheFile) {
  refreshAnswers = {json(400, R"({"error":"invalid_grant"})")};
  // No stored token matches this, so the request gets a 401 and the refresh is then refused with a
  // 400.
  acceptedToken = "Bearer never";
  auto options = loadForOperation();
  ASSERT_TRUE(options) << options.error().text();
  const std::string before = env.hostsFileText();
  auto body = http::DoRaw(ctx, server.url(), "GET", "/things", std::monostate{},
                          options->Client);
  ASSERT_FALSE(body);
  EXPECT_TRUE(body.error().text().starts_with("refresh auth after 401: ")) << body.error().text();
  // A refused refresh must leave the old tokens in place, with nothing half written.
  EXPECT_EQ(env.hostsFileText(), before);
}

}  // namespace
}  // namespace ferno::auth
