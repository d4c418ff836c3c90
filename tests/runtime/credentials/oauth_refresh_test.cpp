#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "http/client.h"
#include "http/http_error.h"
#include "runtime/credentials.h"
#include "runtime/host_resolution.h"
#include "runtime/oauth_refresh.h"
#include "tests/runtime/credentials/credentials_fixture.h"
#include "tests/testkit/test_server.h"

namespace ferno::runtime {
namespace {

using config::HostEntry;
using testing_env::appliedHeaders;
using testing_env::kNow;
using testkit::json;
using testkit::Reply;
using testkit::TestServer;

const HostEntry kDue{.AuthType = "bearer",
                     .LoginType = "oauth_device",
                     .User = "ana",
                     .OAuthToken = "old-access",
                     .OAuthRefreshToken = "r1",
                     .OAuthExpiresAt = kNow + 60};

class OAuthRefresh : public testing_env::CredentialsTest {
 protected:
  void SetUp() override {
    CredentialsTest::SetUp();
    bindManifest(testing_env::kRefreshManifest);
  }

  // A server whose refresh endpoint answers with `answer`; other paths answer 200 "{}".
  void serve(Reply answer) {
    serveWith([answer](const testkit::Request& r) { return r.path == "/refresh" ? answer : json(200, "{}"); });
  }
  void serveWith(TestServer::Handler handler) {
    server = std::make_unique<TestServer>();
    server->handle(std::move(handler));
    host = server->url();
    setFlag("hostname", host.c_str());
  }
  int refreshRequests() const {
    int n = 0;
    for (const auto& r : server->requests()) n += r.path == "/refresh";
    return n;
  }

  std::unique_ptr<TestServer> server;
  std::string host;
};

struct CanRefreshCase {
  const char* name;
  const char* manifest;
  const char* refreshToken;
  bool want;
};

class CanRefresh : public OAuthRefresh, public testing::WithParamInterface<CanRefreshCase> {};

TEST_P(CanRefresh, NeedsLoginBlockRefreshPathAndToken) {
  bindManifest(GetParam().manifest);
  EXPECT_EQ(canRefreshHostAuth(*factory, HostEntry{.OAuthRefreshToken = GetParam().refreshToken}), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanRefresh,
    testing::Values(
        CanRefreshCase{"All", testing_env::kRefreshManifest, "r", true},
        CanRefreshCase{"NoRefreshToken", testing_env::kRefreshManifest, "", false},
        CanRefreshCase{"NoLoginBlock", "cli: {name: vorn}\n", "r", false},
        CanRefreshCase{"NoRefreshPath",
                       "cli: {name: vorn}\nauth:\n  login: {type: oauth_device, start_path: /d, token_path: /t}\n", "r",
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DueCase {
  const char* name;
  std::int64_t expiresAt;
  bool refreshed;
};

class RefreshAhead : public OAuthRefresh, public testing::WithParamInterface<DueCase> {};

TEST_P(RefreshAhead, OnlyWithinSixtySecondsOfARecordedExpiry) {
  serve({200, R"({"access_token":"new-access","refresh_token":"r2","expires_in":3600})"});
  HostEntry entry = kDue;
  entry.OAuthExpiresAt = GetParam().expiresAt;
  store(host, entry);
  auto opts = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(opts) << opts.error().text();
  EXPECT_EQ(refreshRequests(), GetParam().refreshed ? 1 : 0);
  EXPECT_EQ(appliedHeaders(*opts->Client.Auth).get("Authorization"),
            GetParam().refreshed ? "Bearer new-access" : "Bearer old-access");
  EXPECT_TRUE(opts->Client.RefreshAuth) << "a refreshable entry always gets the 401 callback";
}

INSTANTIATE_TEST_SUITE_P(Expiry, RefreshAhead,
                         testing::Values(DueCase{"Expired", kNow - 1000, true}, DueCase{"AtNowPlus60", kNow + 60, true},
                                         DueCase{"AtNowPlus61", kNow + 61, false},
                                         DueCase{"NoExpiryRecorded", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OAuthRefresh, RefreshPostsTheTokenAndStoresTheAnswer) {
  serve({200, R"({"access_token":"new-access","refresh_token":"r2","expires_in":3600,"scope":"x"})"});
  store(host, kDue);
  auto opts = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(opts) << opts.error().text();

  auto reqs = server->requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].path, "/refresh");
  EXPECT_EQ(reqs[0].body, R"({"refresh_token":"r1"})");
  EXPECT_EQ(reqs[0].header("Authorization"), "") << "the refresh request carries no credential";

  HostEntry want = kDue;
  want.OAuthToken = "new-access";
  want.OAuthRefreshToken = "r2";
  want.OAuthExpiresAt = kNow + 3600;
  EXPECT_EQ(stored(host), want);
}

TEST_F(OAuthRefresh, AnswerWithoutRefreshTokenOrExpiryKeepsOldTokenAndStoresNoExpiry) {
  serve({200, R"({"access_token":"new-access","expires_in":0})"});
  HostEntry entry = kDue;
  entry.AuthType = "";  // a refresh always makes it a bearer entry
  store(host, entry);
  ASSERT_TRUE(loadHostOptionsMaybeRefresh(*op, factory, "", true));
  HostEntry got = stored(host);
  EXPECT_EQ(got.AuthType, "bearer");
  EXPECT_EQ(got.OAuthToken, "new-access");
  EXPECT_EQ(got.OAuthRefreshToken, "r1");
  EXPECT_EQ(got.OAuthExpiresAt, 0);
  EXPECT_EQ(readHostsFile().find("oauth_expires_at"), std::string::npos);
}

TEST_F(OAuthRefresh, DryRunNeverRefreshesAndSetsNoCallback) {
  serve({200, R"({"access_token":"new-access"})"});
  HostEntry entry = kDue;
  entry.OAuthExpiresAt = kNow - 5000;
  store(host, entry);
  auto opts = loadHostOptionsMaybeRefresh(*op, factory, "", false);
  ASSERT_TRUE(opts) << opts.error().text();
  EXPECT_EQ(server->requests().size(), 0u);
  EXPECT_FALSE(opts->Client.RefreshAuth);
  EXPECT_EQ(appliedHeaders(*opts->Client.Auth).get("Authorization"), "Bearer old-access");
  auto pub = tryLoadHostOptionsMaybeRefresh(*op, factory, "", false);
  ASSERT_TRUE(pub);
  EXPECT_FALSE(pub->Client.RefreshAuth);
  EXPECT_EQ(server->requests().size(), 0u);
}

TEST_F(OAuthRefresh, RefusedRefreshUsesATokenAnotherProcessStored) {
  // The endpoint refuses, but meanwhile another process has written a fresh token to the file.
  serveWith([this](const testkit::Request&) {
    HostEntry theirs = kDue;
    theirs.OAuthToken = "their-access";
    theirs.OAuthExpiresAt = kNow + 3600;
    auto h = factory->Hosts();
    h->Set(host, theirs);
    (void)h->Save();
    return json(400, R"({"error":"invalid_grant"})");
  });
  store(host, kDue);
  auto opts = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(opts) << opts.error().text();
  EXPECT_EQ(appliedHeaders(*opts->Client.Auth).get("Authorization"), "Bearer their-access");
}

TEST_F(OAuthRefresh, RefusedRefreshWithoutChangeReturnsTheHTTPError) {
  serve({400, R"({"error":"invalid_grant"})"});
  store(host, kDue);
  auto strict = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_FALSE(strict);
  const auto* httpErr = find<http::HTTPError>(strict.error());
  ASSERT_NE(httpErr, nullptr) << strict.error().text();
  EXPECT_EQ(httpErr->Status, 400);
  EXPECT_EQ(stored(host), kDue) << "a failed refresh leaves the file unchanged";

  // A public operation ignores the failed refresh and uses the entry as loaded.
  auto lenient = tryLoadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(lenient) << lenient.error().text();
  EXPECT_EQ(appliedHeaders(*lenient->Client.Auth).get("Authorization"), "Bearer old-access");
}

TEST_F(OAuthRefresh, RedirectedRefreshIsNotFollowed) {
  TestServer elsewhere;
  elsewhere.always(json(200, R"({"access_token":"stolen"})"));
  for (int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    serve(json(status, "", {{"Location", elsewhere.url() + "/refresh"}}));
    store(host, kDue);
    auto refreshed = loadHostOptionsMaybeRefresh(*op, factory, "", true);
    ASSERT_FALSE(refreshed);
    const auto* httpErr = find<http::HTTPError>(refreshed.error());
    ASSERT_NE(httpErr, nullptr) << refreshed.error().text();
    EXPECT_EQ(httpErr->Status, status);
    EXPECT_EQ(refreshRequests(), 1);
    EXPECT_EQ(stored(host), kDue);
  }
  EXPECT_TRUE(elsewhere.requests().empty()) << "the refresh token went to another host";
}

struct BadAnswerCase {
  const char* name;
  const char* body;
  const char* message;  // exact, or a prefix when `prefix`
  bool prefix;
};

class RefreshBadAnswer : public OAuthRefresh, public testing::WithParamInterface<BadAnswerCase> {};

TEST_P(RefreshBadAnswer, Fails) {
  serve({200, GetParam().body});
  store(host, kDue);
  auto hosts = factory->Hosts();
  ASSERT_TRUE(hosts);
  auto got = refreshHostAuth(ctx, *factory, host, *hosts, false, kDue);
  ASSERT_FALSE(got);
  if (GetParam().prefix) EXPECT_TRUE(got.error().text().starts_with(GetParam().message)) << got.error().text();
  else EXPECT_EQ(got.error().text(), GetParam().message);
  EXPECT_EQ(stored(host), kDue);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefreshBadAnswer,
    testing::Values(
        BadAnswerCase{"NotJSON", "<html>", "decode refresh token response: ", true},
        BadAnswerCase{"Empty", "", "decode refresh token response: ", true},
        BadAnswerCase{"TokenNotAString", R"({"access_token":5})", "decode refresh token response: ", true},
        BadAnswerCase{"ExpiryNotAnInteger", R"({"access_token":"a","expires_in":"3600"})",
                      "decode refresh token response: ", true},
        BadAnswerCase{"ExpiryFraction", R"({"access_token":"a","expires_in":1.5})", "decode refresh token response: ",
                      true},
        BadAnswerCase{"ArrayAnswer", R"(["a"])", "decode refresh token response: ", true},
        BadAnswerCase{"NoAccessToken", R"({"refresh_token":"r2"})", "refresh token response missing access_token",
                      false},
        BadAnswerCase{"NullAnswer", "null", "refresh token response missing access_token", false},
        BadAnswerCase{"EmptyAccessToken", R"({"access_token":""})", "refresh token response missing access_token",
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OAuthRefresh, RefreshImpossibleNamesTheLoginCommand) {
  auto hosts = factory->Hosts();
  ASSERT_TRUE(hosts);
  HostEntry noToken = kDue;
  noToken.OAuthRefreshToken = "";
  auto got = refreshHostAuth(ctx, *factory, "gw.internal", *hosts, false, noToken);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(),
            "refresh token unavailable; run `vorn auth login --auth-type oauth --hostname gw.internal`");
  bindManifest(config::kEmbeddedManifest);
  got = refreshHostAuth(ctx, *factory, "gw.internal", *hosts, false, kDue);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(),
            "refresh token unavailable; run `vorn auth login --auth-type oauth --hostname gw.internal`");
}

TEST_F(OAuthRefresh, SaveFailureAfterRefreshIsReturned) {
  // While the refresh is under way the configuration directory is replaced by a plain file.
  serveWith([this](const testkit::Request&) {
    std::filesystem::remove_all(tmp / "cfg");
    std::ofstream(tmp / "cfg") << "blocker";
    return json(200, R"({"access_token":"new-access"})");
  });
  store(host, kDue);
  auto opts = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_FALSE(opts);
  EXPECT_EQ(opts.error().text(), "mkdir " + (tmp / "cfg") + ": not a directory");
}

// --- Refresh by another process.

struct OtherProcessCase {
  const char* name;
  bool storeIt;
  HostEntry storedEntry;
  bool want;
};

class RefreshedByAnotherProcess : public OAuthRefresh, public testing::WithParamInterface<OtherProcessCase> {};

TEST_P(RefreshedByAnotherProcess, OnlyAChangedBearerTokenCounts) {
  const auto& c = GetParam();
  if (c.storeIt) store("gw.internal", c.storedEntry);
  auto got = refreshedByAnotherProcess(*factory, "https://gw.internal/", kDue);
  EXPECT_EQ(got.has_value(), c.want);
  if (c.want && got) {
    EXPECT_EQ(*got, c.storedEntry);
  }
}

HostEntry with(HostEntry e, std::string type, std::string token, std::string refresh) {
  e.AuthType = std::move(type);
  e.OAuthToken = std::move(token);
  e.OAuthRefreshToken = std::move(refresh);
  return e;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshedByAnotherProcess,
    testing::Values(OtherProcessCase{"NoFile", false, {}, false},
                    OtherProcessCase{"Unchanged", true, kDue, false},
                    OtherProcessCase{"NewAccessToken", true, with(kDue, "bearer", "new", "r1"), true},
                    OtherProcessCase{"NewRefreshTokenOnly", true, with(kDue, "bearer", "old-access", "r2"), true},
                    OtherProcessCase{"TypeNotExactlyBearer", true, with(kDue, "", "new", "r1"), false},
                    OtherProcessCase{"APIKeyNow", true, with(kDue, "apikey", "new", "r1"), false},
                    OtherProcessCase{"EmptyToken", true, with(kDue, "bearer", "", "r2"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OAuthRefresh, RefreshedByAnotherProcessIgnoresOtherHostsAndBrokenFiles) {
  store("other.test", with(kDue, "bearer", "new", "r2"));
  EXPECT_FALSE(refreshedByAnotherProcess(*factory, "gw.internal", kDue));
  writeHostsFile("gw.internal: [broken\n");
  EXPECT_FALSE(refreshedByAnotherProcess(*factory, "gw.internal", kDue));
}

// --- The callback after a 401.

TEST_F(OAuthRefresh, CallbackUsesATokenStoredSinceLoadWithoutARequest) {
  serve({200, R"({"access_token":"refreshed"})"});
  store(host, with(kDue, "bearer", "their-access", "r9"));
  auto cb = refreshAuthFunc(factory, host, "old-access", false);
  auto auth = cb(ctx);
  ASSERT_TRUE(auth) << auth.error().text();
  EXPECT_EQ(appliedHeaders(**auth).get("Authorization"), "Bearer their-access");
  EXPECT_EQ(server->requests().size(), 0u);
}

TEST_F(OAuthRefresh, CallbackRefreshesWhenTheStoredTokenIsTheRejectedOne) {
  serve({200, R"({"access_token":"refreshed","expires_in":60})"});
  store(host, kDue);
  auto auth = refreshAuthFunc(factory, host, "old-access", false)(ctx);
  ASSERT_TRUE(auth) << auth.error().text();
  EXPECT_EQ(appliedHeaders(**auth).get("Authorization"), "Bearer refreshed");
  EXPECT_EQ(refreshRequests(), 1);
  EXPECT_EQ(stored(host).OAuthToken, "refreshed");
  EXPECT_EQ(stored(host).OAuthExpiresAt, kNow + 60);
}

TEST_F(OAuthRefresh, CallbackFailsWhenTheHostIsGoneOrTheFileBroken) {
  serve({200, R"({"access_token":"refreshed"})"});
  store("other.test", kDue);
  auto auth = refreshAuthFunc(factory, "gw.internal", "old-access", false)(ctx);
  ASSERT_FALSE(auth);
  EXPECT_EQ(auth.error().text(), "not authenticated to gw.internal (run: vorn auth login --hostname gw.internal)");
  writeHostsFile("gw.internal: [broken\n");
  auth = refreshAuthFunc(factory, "gw.internal", "old-access", false)(ctx);
  ASSERT_FALSE(auth);
  EXPECT_TRUE(auth.error().text().starts_with("parse ")) << auth.error().text();
}

TEST_F(OAuthRefresh, RejectedRequestIsRepeatedOnceWithTheRefreshedToken) {
  serveWith([](const testkit::Request& r) {
    if (r.path == "/refresh") return json(200, R"({"access_token":"fresh","expires_in":3600})");
    if (r.header("Authorization") == "Bearer fresh") return json(200, R"({"ok":true})");
    return json(401, R"({"error":"expired"})");
  });
  HostEntry entry = kDue;
  entry.OAuthExpiresAt = kNow + 3600;  // not due: only the 401 triggers the refresh
  store(host, entry);
  auto opts = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(opts) << opts.error().text();
  auto body = http::DoRaw(ctx, opts->Host, "GET", "/things", {}, opts->Client);
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(*body, R"({"ok":true})");
  auto reqs = server->requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].header("Authorization"), "Bearer old-access");
  EXPECT_EQ(reqs[1].path, "/refresh");
  EXPECT_EQ(reqs[2].header("Authorization"), "Bearer fresh");
  EXPECT_EQ(stored(host).OAuthToken, "fresh");
}

}  // namespace
}  // namespace ferno::runtime
