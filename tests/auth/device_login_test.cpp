// OAuth device login through `auth login --auth-type oauth`, against a fake server whose token
// endpoint answers from a script, with waits on a fake clock.
#include <gtest/gtest.h>

#include <mutex>

#include "auth/device_login.h"
#include "support/context.h"
#include "http/http_error.h"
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

// The usual start answer: a poll every 2 s within 100 s. It carries both forms of the verification
// address, so tests can see which one is shown.
constexpr const char* kStart =
    R"({"device_code":"dc-1","user_code":"UC-42","verification_uri":"https://verify.example/device",)"
    R"("verification_uri_complete":"https://verify.example/device?code=UC-42","interval":2,"expires_in":100})";

// A host with start, token and check endpoints. Token answers are taken in order, the last one
// repeating; the fake time of every token request is kept.
class DeviceHost {
 public:
  // The handler is set in the constructor body, once the members it reads are built. A login that
  // gets as far as polling needs at least one token answer; the default empty list suits only
  // hosts that are never polled.
  explicit DeviceHost(Reply start = json(200, kStart), std::vector<Reply> tokens = {},
                      Reply hello = json(200, "{}"))
      : start_(std::move(start)), tokens_(std::move(tokens)), hello_(std::move(hello)) {
    server.handle([this](const testkit::Request& s) {
      // One lock covers the whole answer, because the poll times are also read by the test through
      // pollTimes().
      std::lock_guard lock(mu_);
      if (s.path == "/oauth/device") return start_;
      if (s.path == "/oauth/token") {
        // The time is recorded before the index is worked out, so the count includes this request.
        // With two answers, the first poll gives min(0, 1) = 0, the second min(1, 1) = 1 and the
        // third min(2, 1) = 1, which repeats the last answer.
        pollTimes_.push_back(clock->elapsedSeconds());
        const std::size_t i = std::min(pollTimes_.size() - 1, tokens_.size() - 1);
        return tokens_.at(i);
      }
      if (s.path == "/hello") return hello_;
      return json(404, "{}");
    });
  }
  // Returns a copy made under the lock, so the caller can compare it without holding anything.
  std::vector<double> pollTimes() const {
    std::lock_guard lock(mu_);
    return pollTimes_;
  }
  // The time of the login against this host.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  TestServer server;

 private:
  Reply start_;
  std::vector<Reply> tokens_;
  Reply hello_;
  mutable std::mutex mu_;
  std::vector<double> pollTimes_;
};

// Gives each test its own configuration folder and a manifest with device login. Hosts made within
// a test share that folder, where entries are found by server URL.
class DeviceLoginTest : public ::testing::Test {
 protected:
  // Runs the login on the host's fake clock, so waits take no real time. A context passed in
  // replaces the one made here, so it must carry the host's clock itself if the test looks at
  // times.
  testing::RunResult login(DeviceHost& host, std::vector<std::string> extra = {},
                           const Context* context = nullptr) {
    std::vector<std::string> words{"auth", "login", "--hostname", host.server.url(), "--auth-type", "oauth"};
    words.insert(words.end(), extra.begin(), extra.end());
    const Context withClock = testkit::contextWith(host.clock);
    return testing::run(env.manifest(), words, "", context ? context : &withClock);
  }

  AuthEnv env{testing::deviceLoginManifest()};
};

// Follows a login from the start request to the stored entry, and checks the poll times, the
// printed text, the entry and the requests the server saw.
TEST_F(DeviceLoginTest, ApprovedAfterPendingAndSlowDown) {
  // With a starting wait of 2 s, the answers lead to these times: pending at 0, next poll at 2;
  // slow-down makes the wait 7, so 9; pending keeps it, so 16; the second slow-down makes it 12,
  // so 28; the empty object counts as pending, so 40, where the token arrives.
  DeviceHost host(json(200, kStart),
                  {json(400, R"({"error":"authorization_pending"})"), json(400, R"({"error":"slow_down"})"),
                   json(200, R"({"status":"pending"})"), json(400, R"({"error":"slow_down"})"), json(200, "{}"),
                   json(200, R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":3600,)"
                             R"("user":{"email":"dev@example.com","name":"Dev"}})")});
  // The blanks around the provider must be gone both in the stored entry and in the start request.
  auto r = login(host, {"--provider", " corp "});
  ASSERT_TRUE(r.status) << r.status.error().text();
  // Polls at once, then every 2 s, the wait growing by 5 s with each slow-down.
  EXPECT_EQ(host.pollTimes(), (std::vector<double>{0, 2, 9, 16, 28, 40}));
  // The complete address is preferred over the plain one, and the code is printed as well.
  EXPECT_EQ(r.err,
            "Open this URL to authenticate: https://verify.example/device?code=UC-42\nCode: UC-42\n"
            "✓ Authenticated as dev@example.com\n✓ Logged in to " +
                host.server.url() + "\n");

  // The whole entry is compared, so a field not set here must be left at its default.
  config::HostEntry want;
  want.AuthType = "bearer";
  want.LoginType = "oauth_device";
  want.LoginProvider = "corp";
  want.User = "dev@example.com";
  want.OAuthToken = "at-1";
  want.OAuthRefreshToken = "rt-1";
  // The expected time is 3600 s after the clock's starting point; the 40 s spent polling are not
  // added.
  want.OAuthExpiresAt = FakeClock::kStartUnix + 3600;
  EXPECT_EQ(env.loadHosts().Get(host.server.url()), want);

  auto starts = host.server.requestsTo("/oauth/device");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].method, "POST");
  EXPECT_EQ(starts[0].body, R"({"hostname":")" + host.server.url() + R"(","provider":"corp"})");
  EXPECT_EQ(starts[0].header("Content-Type"), "application/json");
  // No token exists at this stage, so the start request must not carry one.
  EXPECT_FALSE(starts[0].hasHeader("Authorization"));
  auto polls = host.server.requestsTo("/oauth/token");
  ASSERT_FALSE(polls.empty());
  EXPECT_EQ(polls[0].body, R"({"device_code":"dc-1"})");
  EXPECT_EQ(polls[0].header("Content-Type"), "application/json");
  // The check is made once, with the token just received, which shows that the new login and not
  // an older one was tested.
  auto checks = host.server.requestsTo("/hello");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].header("Authorization"), "Bearer at-1");
}

// One login that is never approved: the start answer sets the limits and the same token answer
// repeats until time runs out.
struct ExpiryCase {
  const char* name;
  const char* start;          // the start answer
  Reply pending;              // every token answer
  std::vector<double> polls;  // the fake times of the token requests
};

// Gives 121 times, because both 0 and 600 are included.
std::vector<double> everyFiveSecondsForTenMinutes() {
  std::vector<double> times;
  for (int i = 0; i <= 120; ++i) times.push_back(5.0 * i);  // 0, 5, ..., 600
  return times;
}

// The server never says the login has expired, so the end comes from the local clock. Zero for
// interval and lifetime means the defaults of 5 s and 600 s, and a poll exactly at 600 is still
// made. With a lifetime of 12 s, polls fall at 0, 5 and 10, and the one due at 15 is never sent.
TEST_F(DeviceLoginTest, ExpiresAtTheLocalDeadline) {
  const ExpiryCase cases[] = {
      {"DefaultsPollEveryFiveSecondsForTenMinutes",
       R"({"device_code":"d","verification_uri":"https://v","interval":0,"expires_in":0})",
       json(200, R"({"status":"authorization_pending"})"), everyFiveSecondsForTenMinutes()},
      {"DeadlineFromTheStartAnswer",
       R"({"device_code":"d","verification_uri":"https://v","interval":5,"expires_in":12})",
       json(400, R"({"error":"authorization_pending"})"), {0, 5, 10}},
  };
  // A new host for each case brings a clock that starts at 0 again.
  for (const ExpiryCase& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceHost host(json(200, c.start), {c.pending});
    auto r = login(host);
    ASSERT_FALSE(r.status);
    EXPECT_EQ(r.status.error().text(), "oauth login expired");
    EXPECT_EQ(host.pollTimes(), c.polls);
    EXPECT_FALSE(env.hostsFileExists());
    EXPECT_TRUE(host.server.requestsTo("/hello").empty());
  }
}

// The HTTP status is part of the case because a token can arrive with an error status.
struct UserCase {
  const char* name;
  std::string token;  // the approving answer
  int status;
  std::string wantUser;
};

class DeviceUserTest : public DeviceLoginTest, public ::testing::WithParamInterface<UserCase> {};

// Validation is skipped, so the user can come only from the token answer, and the line naming the
// authenticated user is missing from the output.
TEST_P(DeviceUserTest, EntryFromTheApprovingAnswer) {
  DeviceHost host(json(200, kStart), {json(GetParam().status, GetParam().token)});
  auto r = login(host, {"--skip-validate"});
  ASSERT_TRUE(r.status) << r.status.error().text();
  auto entry = env.loadHosts().Get(host.server.url());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->OAuthToken, "at");
  EXPECT_EQ(entry->User, GetParam().wantUser);
  EXPECT_EQ(entry->OAuthExpiresAt, 0);  // no expires_in
  EXPECT_EQ(entry->LoginProvider, "");
  EXPECT_EQ(r.err, "Open this URL to authenticate: https://verify.example/device?code=UC-42\nCode: UC-42\n"
                   "✓ Logged in to " + host.server.url() + "\n");
}

// A non-empty email wins over the name, and without either the user stays empty. The last case
// shows that an access token counts as approval even beside an error code and status 403.
INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceUserTest,
    ::testing::Values(UserCase{"NameOnly", R"({"access_token":"at","user":{"name":"Dev"}})", 200, "Dev"},
                      UserCase{"EmailWins", R"({"access_token":"at","user":{"name":"Dev","email":"d@x"}})", 200, "d@x"},
                      UserCase{"EmptyEmailFallsBack", R"({"access_token":"at","user":{"name":"Dev","email":""}})", 200,
                               "Dev"},
                      UserCase{"NoUser", R"({"access_token":"at"})", 200, ""},
                      UserCase{"TokenWithErrorStatus", R"({"access_token":"at","error":"whatever"})", 403, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A token answer that ends the login, with the error it must give. By default the text must match
// in full, no HTTP error is expected and one poll is enough.
struct EndCase {
  const char* name;
  std::vector<Reply> tokens;
  std::string want;       // full text, or the prefix when wantPrefix
  bool wantPrefix = false;
  bool wantHTTPError = false;
  std::size_t wantPolls = 1;
};

class DeviceEndTest : public DeviceLoginTest, public ::testing::WithParamInterface<EndCase> {};

// Whatever ends the login, no hosts file may appear and the new token must not be tried against
// the server.
TEST_P(DeviceEndTest, FailsAndStoresNothing) {
  const auto& c = GetParam();
  DeviceHost host(json(200, kStart), c.tokens);
  auto r = login(host);
  ASSERT_FALSE(r.status);
  const std::string& text = r.status.error().text();
  if (c.wantPrefix) EXPECT_TRUE(text.starts_with(c.want)) << text;
  else EXPECT_EQ(text, c.want);
  // Checked in both directions: an unexplained failed request must keep its HTTP error for callers
  // to inspect, while a known code such as access_denied must not carry one even though it came
  // with status 400.
  EXPECT_EQ(find<http::HTTPError>(r.status.error()) != nullptr, c.wantHTTPError) << text;
  EXPECT_EQ(host.pollTimes().size(), c.wantPolls);
  EXPECT_FALSE(env.hostsFileExists());
  EXPECT_TRUE(host.server.requestsTo("/hello").empty());
}

// The status member is looked at before the error member. An answer with no code depends on the
// HTTP status: `{}` with 200 is polled again, but with 500 it ends the login. Text that can't be
// decoded gives a decoding error on success and the HTTP error on failure.
INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceEndTest,
    ::testing::Values(
        EndCase{"Denied", {json(200, R"({"status":"denied"})")}, "oauth login denied"},
        EndCase{"AccessDenied", {json(400, R"({"error":"access_denied"})")}, "oauth login denied"},
        EndCase{"Expired", {json(200, R"({"status":"expired"})")}, "oauth login expired"},
        EndCase{"ExpiredToken", {json(400, R"({"error":"expired_token"})")}, "oauth login expired"},
        EndCase{"StatusBeatsError", {json(200, R"({"status":"denied","error":"authorization_pending"})")},
                "oauth login denied"},
        EndCase{"UnknownStatus", {json(200, R"({"status":"weird"})")}, "oauth login failed with status \"weird\""},
        EndCase{"UnknownErrorOnFailedRequest", {json(400, R"({"error":"invalid_grant"})")}, "poll oauth login: POST ",
                true, true},
        EndCase{"EmptyCodeOnFailedRequest", {json(500, "{}")}, "poll oauth login: POST ", true, true},
        EndCase{"EmptyCodeKeepsPolling", {json(200, "{}"), json(200, "null"), json(200, R"({"status":"denied"})")},
                "oauth login denied", false, false, 3},
        EndCase{"EmptyBodyOnError", {json(500, "")}, "poll oauth login: POST ", true, true},
        EndCase{"EmptyBodyOnSuccess", {json(200, "")}, "decode oauth token response: empty response"},
        EndCase{"NotJSONOnSuccess", {json(200, "<html>")}, "decode oauth token response: ", true},
        EndCase{"NotJSONOnError", {json(502, "<html>")}, "poll oauth login: POST ", true, true},
        EndCase{"WrongMemberType", {json(200, R"({"access_token":5})")}, "decode oauth token response: ", true},
        EndCase{"UserValueNotString", {json(200, R"({"access_token":"a","user":{"id":7}})")},
                "decode oauth token response: ", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A start answer that must end the login, with the full error text or its beginning.
struct StartCase {
  const char* name;
  Reply start;
  std::string want;
  bool wantPrefix = false;
};

class DeviceStartTest : public DeviceLoginTest, public ::testing::WithParamInterface<StartCase> {};

// The token endpoint would approve at once, so a login that wrongly went on would succeed and be
// noticed. The empty error text shows that no address was printed for the user to open.
TEST_P(DeviceStartTest, FailsBeforePolling) {
  DeviceHost host(GetParam().start, {json(200, R"({"access_token":"x"})")});
  auto r = login(host);
  ASSERT_FALSE(r.status);
  const std::string& text = r.status.error().text();
  if (GetParam().wantPrefix) EXPECT_TRUE(text.starts_with(GetParam().want)) << text;
  else EXPECT_EQ(text, GetParam().want);
  EXPECT_TRUE(host.pollTimes().empty());
  EXPECT_EQ(r.err, "");
}

// Covers a refused request, text that doesn't decode and missing members. Decoding is strict: data
// after the object and an interval given as a string are both errors.
INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceStartTest,
    ::testing::Values(
        StartCase{"Refused", json(503, R"({"error":"down"})"), "start oauth login: POST ", true},
        StartCase{"NotJSON", json(200, "oops"), "decode oauth start response: ", true},
        StartCase{"TrailingData", json(200, R"({"device_code":"d"} {})"), "decode oauth start response: ", true},
        StartCase{"IntervalNotInteger", json(200, R"({"device_code":"d","verification_uri":"v","interval":"5"})"),
                  "decode oauth start response: ", true},
        StartCase{"NoDeviceCode", json(200, R"({"verification_uri":"https://v"})"),
                  "oauth start response missing device_code"},
        StartCase{"NoVerificationURI", json(200, R"({"device_code":"d","user_code":"U"})"),
                  "oauth start response missing verification_uri"}),
    [](const auto& info) { return std::string(info.param.name); });

// The message alone isn't enough: callers must still be able to find the HTTP error inside the
// returned one.
TEST_F(DeviceLoginTest, StartRefusalKeepsTheHTTPError) {
  DeviceHost host(json(503, "{}"), {json(200, "{}")});
  auto r = login(host);
  ASSERT_FALSE(r.status);
  EXPECT_NE(find<http::HTTPError>(r.status.error()), nullptr);
}

// Sends first the start request and then the token request to a second server by redirect. The
// login must fail with the 307 itself, and the second server must have seen nothing after both
// cases.
TEST_F(DeviceLoginTest, RedirectsAreNotFollowed) {
  TestServer elsewhere;
  elsewhere.always(json(200, kStart));
  // A 307 asks the client to repeat the same method and body, so following it would pass the
  // device code on to the other server.
  const Reply away = json(307, "", {{"Location", elsewhere.url() + "/oauth/token"}});
  struct Case {
    std::string name;
    Reply start, token;
    std::string wantPrefix;
  };
  const Case cases[] = {
      {"start", away, json(200, R"({"access_token":"x"})"), "start oauth login: POST "},
      {"token", json(200, kStart), away, "poll oauth login: POST "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceHost host(c.start, {c.token});
    auto r = login(host);
    ASSERT_FALSE(r.status);
    EXPECT_TRUE(r.status.error().text().starts_with(c.wantPrefix)) << r.status.error().text();
    const auto* status = find<http::HTTPError>(r.status.error());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Status, 307);
  }
  EXPECT_TRUE(elsewhere.requests().empty()) << "a device code or client id went to another host";
}

// Without a user code the line for it is left out, and the plain address is used when there is no
// complete one. A provider made only of blanks counts as none, so it appears neither in the
// request nor in the hosts file.
TEST_F(DeviceLoginTest, OnlyVerificationURIIsPrintedWithoutCode) {
  DeviceHost host(json(200, R"({"device_code":"d","verification_uri":"https://v/plain"})"),
                  {json(200, R"({"access_token":"a"})")});
  auto r = login(host, {"--skip-validate", "--provider", "   "});
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.err, "Open this URL to authenticate: https://v/plain\n✓ Logged in to " + host.server.url() + "\n");
  EXPECT_EQ(host.server.requestsTo("/oauth/device").at(0).body, R"({"hostname":")" + host.server.url() + R"("})");
  EXPECT_EQ(env.hostsFileText().find("login_provider"), std::string::npos);
}

// Goes through the login command placed directly under the root, with --insecure given before it
// as a global flag. There is no fake clock here, which costs no time because the first poll is
// made at once and approved. A negative lifetime is stored as 0, the same as no expiry given.
TEST_F(DeviceLoginTest, DeviceAuthFlagAndInsecureReachTheEntry) {
  DeviceHost host(json(200, kStart), {json(200, R"({"access_token":"a","expires_in":-5})")});
  std::vector<std::string> words{"--insecure", "login", "--hostname", host.server.url(), "--device-auth"};
  auto r = testing::run(env.manifest(), words);
  ASSERT_TRUE(r.status) << r.status.error().text();
  auto entry = env.loadHosts().Get(host.server.url());
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->Insecure);
  EXPECT_EQ(entry->OAuthExpiresAt, 0);
  EXPECT_EQ(entry->LoginType, "oauth_device");
}

// Uses the largest 64-bit value for both lifetimes. If the login deadline wrapped round, it would
// lie in the past and the poll after the slow-down would never happen. The stored expiry must stop
// at the maximum and not turn negative.
TEST_F(DeviceLoginTest, HugeServerNumbersDoNotOverflow) {
  DeviceHost host(json(200, R"({"device_code":"d","verification_uri":"v","interval":1,)"
                            R"("expires_in":9223372036854775807})"),
                  {json(200, R"({"status":"slow_down"})"),
                   json(200, R"({"access_token":"a","expires_in":9223372036854775807})")});
  auto r = login(host, {"--skip-validate"});
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(env.loadHosts().Get(host.server.url())->OAuthExpiresAt, std::numeric_limits<std::int64_t>::max());
}

// The cancel is triggered from the first sleep, so it arrives after one pending answer and during
// the wait for the second poll.
TEST_F(DeviceLoginTest, CancelledWhileWaiting) {
  DeviceHost host(json(200, kStart), {json(200, R"({"status":"pending"})")});
  const Context interrupt = Context::background().withCancel();
  host.clock->setOnSleep([interrupt] { interrupt.cancel(); });  // as the interrupt handler would
  // Derived from the cancellable context, so the cancel in the sleep hook reaches the login along
  // with the fake clock.
  const Context ctx = interrupt.withClock(host.clock);
  auto r = login(host, {}, &ctx);
  ASSERT_FALSE(r.status);
  // The error must be recognisable as a cancellation and not look like an expired or denied login.
  EXPECT_TRUE(is(r.status.error(), Context::Canceled()));
  EXPECT_EQ(r.status.error().text(), "context canceled");
  EXPECT_EQ(host.pollTimes().size(), 1u);
  EXPECT_LT(host.clock->elapsedSeconds(), 2.0);  // the wait ended early
  EXPECT_FALSE(env.hostsFileExists());
}

// Null string members decode as empty, both at the top level and inside the user, and unknown
// members are ignored. A fractional lifetime, a user that isn't an object and an array as the
// whole answer are refused.
TEST(DeviceLoginDecode, TokenAnswer) {
  auto t = decodeDeviceTokenResponse(
      R"({"status":"ok","error":null,"access_token":"a","refresh_token":"r","expires_in":60,"user":{"email":"e","x":null},"extra":[1]})");
  ASSERT_TRUE(t) << t.error().text();
  EXPECT_EQ(t->Status, "ok");
  EXPECT_EQ(t->Error, "");
  EXPECT_EQ(t->ExpiresIn, 60);
  ASSERT_TRUE(t->User);
  EXPECT_EQ(t->User->at("email"), "e");
  EXPECT_EQ(t->User->at("x"), "");
  EXPECT_FALSE(decodeDeviceTokenResponse(R"({"expires_in":1.5})"));
  EXPECT_FALSE(decodeDeviceTokenResponse(R"({"user":"me"})"));
  EXPECT_FALSE(decodeDeviceTokenResponse("[]"));
}

}  // namespace
}  // namespace ferno::auth
