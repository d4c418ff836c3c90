/*
 * Runs PollUntilDone against scripted answers and checks when polls go out, which URLs they use
 * and how polling ends. The fixture ties a fake clock to the context, so waits of many seconds
 * pass without real delay and TimedTransport can note the exact second of each request. Many tests
 * treat the Location header: how it resolves against the request that answered, and that another
 * origin is refused before a request goes there. The last test enters through InvokeOperation to
 * show which answers start no polling at all.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "http/client.h"
#include "http/http_error.h"
#include "runtime/operation.h"
#include "runtime/poll.h"
#include "support/context.h"
#include "tests/runtime/invocation/fake_transport.h"
#include "tests/testkit/fake_clock.h"

namespace ferno::runtime {
namespace {

using namespace std::chrono_literals;
using testing::clientWith;
using testing::FakeTransport;
using testing::ScriptedResponse;

using testkit::FakeClock;

// Records when (in whole seconds of the request context's clock) each request went out.
class TimedTransport : public FakeTransport {
 public:
  Result<http::Response> roundTrip(const http::Request& request) override {
    // The time is read from the request's own context, so the recorded seconds follow the test's
    // clock as long as the poller passes its context on. It is noted before the answer is
    // produced.
    sentAt.push_back(std::chrono::duration_cast<std::chrono::seconds>(request.ctx.now().time_since_epoch()).count());
    return FakeTransport::roundTrip(request);
  }
  std::vector<long> sentAt;
};

ScriptedResponse accepted(std::string location = "") {
  ScriptedResponse r{202, R"({"status":"pending"})"};
  // The header is left out for an empty location, since a 202 without Location and one with it
  // take different paths in the poller.
  if (!location.empty()) r.headers.push_back({"Location", std::move(location)});
  return r;
}

class Poll : public ::testing::Test {
 protected:
  // Plays the part of a call to /vorn/ops that was just accepted: its URL is the base for a
  // relative location, and the given location is the first one polled.
  Result<std::string> poll(std::string_view location, std::chrono::nanoseconds limit = 300s,
                           std::string_view host = "gw.example.com", ModeProgress* progress = nullptr) {
    auto base = http::BaseURL(host);
    // ASSERT_TRUE cannot be used here, because it returns without a value and this method returns
    // a Result.
    EXPECT_TRUE(base);
    return PollUntilDone(ctx, host, location, *base + "/vorn/ops", limit, clientWith(transport), progress);
  }
  std::vector<std::string> urls() const {
    std::vector<std::string> out;
    for (const auto& r : transport->sent) out.push_back(r.url);
    return out;
  }
  // Time passes only when the poller waits.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  // Must stay below clock: members are initialised in the order they are declared, and this one
  // takes the clock. withCancel is there for the test that cancels the context.
  Context ctx = Context::background().withCancel().withClock(clock);
  std::shared_ptr<TimedTransport> transport = std::make_shared<TimedTransport>();
};

TEST_F(Poll, WaitsOneThenTwoSecondsUntilTheAnswerIsNot202) {
  transport->script = {accepted(), accepted(), {200, R"({"status":"ok"})"}};
  auto body = poll("/vorn/tasks/t1");
  ASSERT_TRUE(body) << body.error().text();
  // The waits are 1 and 2 seconds, so the polls fall at 0, 0 + 1 and 1 + 2.
  EXPECT_EQ(*body, R"({"status":"ok"})");
  // The first poll follows the accepted call at once.
  EXPECT_EQ(transport->sentAt, (std::vector<long>{0, 1, 3}));
  for (const auto& r : transport->sent) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_FALSE(r.body.has_value());
  }
}

TEST_F(Poll, WaitsDoubleUpToThirtySeconds) {
  for (int i = 0; i < 8; ++i) transport->script.push_back(accepted());
  transport->script.push_back({200, "done"});
  ASSERT_TRUE(poll("/t"));
  // The gaps are 1, 2, 4, 8, 16 and then 30 three times: the next doubling would give 32 and is
  // capped. The last poll at 121 seconds is well within the limit of 300.
  EXPECT_EQ(transport->sentAt, (std::vector<long>{0, 1, 3, 7, 15, 31, 61, 91, 121}));
}

TEST_F(Poll, FollowsAChangedLocation) {
  // A Location in a 202 replaces the polled URL for good; the second 202 has none, so t2 is asked
  // again rather than t1.
  transport->script = {accepted("/vorn/tasks/t2"), accepted(), {200, "done"}};
  ASSERT_TRUE(poll("/vorn/tasks/t1"));
  EXPECT_EQ(urls(), (std::vector<std::string>{"https://gw.example.com/vorn/tasks/t1",
                                              "https://gw.example.com/vorn/tasks/t2",
                                              "https://gw.example.com/vorn/tasks/t2"}));
}

TEST_F(Poll, AbsoluteLocationsMustShareTheOrigin) {
  struct Case {
    std::string host;
    std::string location;
    std::string polled;  // empty: refused as cross-host
  };
  // Scheme, host and port must all match. A default port equals no port, so https with :443
  // passes, but http with :443 does not, as the default there is 80. Letter case in scheme and
  // host is ignored, and the URL that is sent is in lower case without the default port.
  const Case cases[] = {
      {"gw.example.com", "https://gw.example.com/t/1?x=1", "https://gw.example.com/t/1?x=1"},
      {"gw.example.com", "https://gw.example.com:443/t/1", "https://gw.example.com/t/1"},
      {"gw.example.com", "HTTPS://GW.Example.COM/t/1", "https://gw.example.com/t/1"},
      {"gw.example.com", "//gw.example.com/t/1", "https://gw.example.com/t/1"},
      {"http://gw.example.com", "http://gw.example.com:80/t/1", "http://gw.example.com/t/1"},
      {"gw.example.com:8443", "https://gw.example.com:8443/t/1", "https://gw.example.com:8443/t/1"},
      {"gw.example.com", "https://other.example.com/t/1", ""},
      {"gw.example.com", "//other.example.com/t/1", ""},
      {"gw.example.com", "https://gw.example.com:8443/t/1", ""},
      {"gw.example.com:8443", "https://gw.example.com/t/1", ""},
      {"gw.example.com", "http://gw.example.com/t/1", ""},
      {"http://gw.example.com", "http://gw.example.com:443/t/1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + " " + c.location);
    transport->sent.clear();
    transport->script = {{200, "done"}};
    auto body = poll(c.location, 300s, c.host);
    if (c.polled.empty()) {
      ASSERT_FALSE(body);
      EXPECT_EQ(body.error().text(), "cross-host polling location \"" + c.location + "\"");
      // The refusal has to come before any request, not after an answer from the other host.
      EXPECT_TRUE(transport->sent.empty());
    } else {
      ASSERT_TRUE(body) << body.error().text();
      EXPECT_EQ(urls(), std::vector<std::string>{c.polled});
    }
  }
}

// A location is a reference relative to the request that answered: text that would move the host or
// the port if it were glued onto the base URL stays a path on the base's origin.
TEST_F(Poll, RelativeLocationsResolveAgainstTheAnsweredRequest) {
  struct Case {
    std::string location;
    std::string polled;  // empty: refused as cross-host
  };
  // The base path is /vorn/ops, so a relative path replaces ops, while ?page=2 keeps it. "1/p"
  // glued onto the host would have read as port 90001; resolved, it is a plain path. Extra ".."
  // steps stop at the root, and the part after # is not sent.
  const Case cases[] = {
      {"@[::1]:9000/p", "http://127.0.0.1:9000/vorn/@[::1]:9000/p"},
      {":9000@127.0.0.1:9001/p", "http://127.0.0.1:9000/vorn/:9000@127.0.0.1:9001/p"},
      {"1/p", "http://127.0.0.1:9000/vorn/1/p"},
      {"tasks/t1", "http://127.0.0.1:9000/vorn/tasks/t1"},
      {"./tasks/../t2?x=1", "http://127.0.0.1:9000/vorn/t2?x=1"},
      {"?page=2", "http://127.0.0.1:9000/vorn/ops?page=2"},
      {"/vorn/tasks/t1#part", "http://127.0.0.1:9000/vorn/tasks/t1"},
      {"../../../t3", "http://127.0.0.1:9000/t3"},
      {"//127.0.0.1:9000/t4", "http://127.0.0.1:9000/t4"},
      {"//[::1]:9000/p", ""},
      {"//127.0.0.1:9001/p", ""},
      {"http://127.0.0.1:9001/p", ""},
      {"https://127.0.0.1:9000/p", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    transport->sent.clear();
    transport->script = {{200, "done"}};
    auto body = poll(c.location, 300s, "http://127.0.0.1:9000");
    if (c.polled.empty()) {
      ASSERT_FALSE(body);
      EXPECT_EQ(body.error().text(), "cross-host polling location \"" + c.location + "\"");
      EXPECT_TRUE(transport->sent.empty());
    } else {
      ASSERT_TRUE(body) << body.error().text();
      EXPECT_EQ(urls(), std::vector<std::string>{c.polled});
    }
  }
}

// Each new location is relative to the poll that carried it, and a host path prefix is kept.
TEST_F(Poll, LaterLocationsResolveAgainstThePollThatAnswered) {
  // From /api/vorn/ops, tasks/t1 gives /api/vorn/tasks/t1. From there t2 gives /api/vorn/tasks/t2,
  // the 202 without a location keeps it, and ../done/t2 leads to /api/vorn/done/t2.
  transport->script = {accepted("t2"), accepted(), accepted("../done/t2"), {200, "done"}};
  ASSERT_TRUE(poll("tasks/t1", 300s, "https://gw.example.com/api"));
  EXPECT_EQ(urls(), (std::vector<std::string>{"https://gw.example.com/api/vorn/tasks/t1",
                                              "https://gw.example.com/api/vorn/tasks/t2",
                                              "https://gw.example.com/api/vorn/tasks/t2",
                                              "https://gw.example.com/api/vorn/done/t2"}));
}

// After a redirect the answer came from the redirect's target: a relative location there names that
// host, which is not the one the credential is for.
TEST_F(Poll, ALocationFromARedirectedAnswerIsRelativeToTheRedirectTarget) {
  // The redirect itself is followed, which makes the second request. "next" then resolves to a URL
  // on other.example.net and is refused, though the same text in an answer from the first host
  // would pass.
  transport->script = {{302, "", {{"Location", "https://other.example.net/t"}}}, accepted("next")};
  auto body = poll("/t");
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "cross-host polling location \"next\"");
  EXPECT_EQ(transport->sent.size(), 2u);
}

TEST_F(Poll, ALaterCrossHostLocationIsRefusedToo) {
  // The starting location is on the right origin, so one poll goes out; the check is made again on
  // the location in its answer.
  transport->script = {accepted("https://evil.example.net/steal")};
  auto body = poll("/t");
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "cross-host polling location \"https://evil.example.net/steal\"");
  EXPECT_EQ(transport->sent.size(), 1u);
}

TEST_F(Poll, BadLocationFails) {
  // The hex escape ends at the x, which is not a hex digit, so the text holds one control
  // character that a URL may not contain.
  auto body = poll("/t\x01x");
  ASSERT_FALSE(body);
  EXPECT_TRUE(body.error().text().starts_with("parse polling location: ")) << body.error().text();
}

TEST_F(Poll, AnErrorAnswerEndsPollingWithTheHTTPError) {
  // An error status ends polling even after an earlier 202, and the status stays readable through
  // the error chain.
  transport->script = {accepted(), {404, R"({"message":"Task not found"})"}};
  auto body = poll("/t");
  ASSERT_FALSE(body);
  const auto* httpErr = find<http::HTTPError>(body.error());
  ASSERT_NE(httpErr, nullptr);
  EXPECT_EQ(httpErr->Status, 404);
}

TEST_F(Poll, TimesOutAfterTheLimit) {
  struct Case {
    std::chrono::nanoseconds limit;
    std::string message;
  };
  // Zero and negative limits fall back to five minutes, which the message prints as 5m0s.
  const Case cases[] = {{5s, "polling timed out after 5s"}, {0s, "polling timed out after 5m0s"},
                        {-1s, "polling timed out after 5m0s"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The clock of the previous case has already moved on, so each case starts with a new one, and
    // the context has to be rebuilt to use it.
    clock = std::make_shared<FakeClock>();
    ctx = ctx.withClock(clock);
    transport->script.clear();
    // With waits capped at 30 seconds about fourteen polls fit into five minutes, so forty answers
    // are enough for the time limit to be what ends the run.
    for (int i = 0; i < 40; ++i) transport->script.push_back(accepted());
    auto body = poll("/t", c.limit);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().text(), c.message);
  }
}

TEST_F(Poll, CancellationEndsTheWaitAtOnce) {
  transport->script = {accepted(), accepted()};
  // Cancelled before the clock is swapped, so the context derived below must carry the cancelled
  // state with it.
  ctx.cancel();
  // The real clock: a cancelled context must not wait the second it would otherwise wait.
  const Context real = ctx.withClock(Clock::system());
  // Called directly because the fixture's poll() would pass its own context with the fake clock,
  // where a wait costs no real time.
  auto body = PollUntilDone(real, "gw.example.com", "/t", "https://gw.example.com/vorn/ops", 300s,
                            clientWith(transport), nullptr);
  ASSERT_FALSE(body);
  EXPECT_TRUE(is(body.error(), Context::Canceled()));
}

// Writes a wait as elapsed+next in whole seconds. pageLimitReached is not overridden, so this type
// can be created only because the base class gives it a body.
struct RecordingProgress : ModeProgress {
  void pagesFetched(int, std::size_t) override { events.push_back("page"); }
  void waiting(std::chrono::nanoseconds elapsed, std::chrono::nanoseconds next) override {
    events.push_back(std::to_string(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()) + "+" +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(next).count()));
  }
  void finish() override { events.push_back("finish"); }
  std::vector<std::string> events;
};

TEST_F(Poll, ProgressShowsElapsedTimeAndTheNextPollEachSecond) {
  RecordingProgress progress;
  transport->script = {accepted(), accepted(), {200, "done"}};
  ASSERT_TRUE(poll("/t", 300s, "gw.example.com", &progress));
  // "0+1" is the wait before the poll at second 1. The two-second wait after it is reported twice,
  // as "1+2" and one second later as "2+1", so the display can count down.
  EXPECT_EQ(progress.events, (std::vector<std::string>{"0+1", "1+2", "2+1", "finish"}));
}

TEST_F(Poll, InvocationWaitsOnlyFor202WithLocation) {
  const CommandSpec spec{.Method = "POST", .PathTpl = "/vorn/jobs"};
  OperationOptions options{.Spec = spec, .Host = "gw.example.com", .Client = clientWith(transport), .Wait = true};
  struct Case {
    std::vector<ScriptedResponse> script;
    std::string body;
    size_t requests;
  };
  // Wait is set in all cases, yet each ends after one request. The 201 shows that a Location
  // header alone does not start polling; the status must be 202 as well.
  const Case cases[] = {
      {{accepted()}, R"({"status":"pending"})", 1},  // 202 without Location: its body at once
      {{{200, "plain"}}, "plain", 1},
      {{{201, "created", {{"Location", "/x"}}}}, "created", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    transport->sent.clear();
    // Copied by iterators because the case holds a vector while the transport's script is another
    // container type.
    transport->script.assign(c.script.begin(), c.script.end());
    auto result = InvokeOperation(ctx, {}, options);
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(result->body, c.body);
    EXPECT_EQ(transport->sent.size(), c.requests);
  }
}

}  // namespace
}  // namespace ferno::runtime
