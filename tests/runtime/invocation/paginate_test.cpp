/*
 * Drives PaginateAll with a scripted list of HTTP responses and checks the merged JSON, the
 * requests that went out and the progress events. A test fills transport->script, calls the
 * fixture's paginate(), then reads transport->sent, where the requests are recorded in order.
 * Tests that make several calls on one transport clear sent in between when they check it, so that
 * counts and URLs cover a single call. Many scripts hold more responses than should be used, which
 * makes one request too many visible. The last test runs the same merge against a local HTTP
 * server instead of the fake transport.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "http/http_error.h"
#include "runtime/operation.h"
#include "runtime/paginate.h"
#include "tests/runtime/invocation/fake_transport.h"
#include "tests/testkit/test_server.h"

namespace ferno::runtime {
namespace {

using testing::clientWith;
using testing::FakeTransport;

// A JSON array of `count` objects {"n": first}, {"n": first + 1}, ...
std::string itemsPage(int first, int count) {
  std::string out = "[";
  // The comma goes before each object but the first, so a count of 0 gives "[]" and itemsPage(3,
  // 2) gives [{"n":3},{"n":4}]. The text has no spaces because merged output is compact and is
  // compared with it character by character.
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + std::string("{\"n\":") + std::to_string(first + i) + "}";
  return out + "]";
}

// GoogleTest builds a new fixture for each TEST_F, so no script or recorded request passes from
// one test to the next. Loops inside a test do share the transport and must reset it themselves.
class Paginate : public ::testing::Test {
 protected:
  // The defaults describe the plainest call: a GET without body whose page is itself the array,
  // since an empty listPath means the top level. The host has no scheme, and the expected URLs
  // show that https is then used.
  Result<std::string> paginate(std::string_view path, const PaginationHint& hint, int limit = 100,
                               std::string_view listPath = "", const http::BodyValue& body = {},
                               std::string_view method = "GET", ModeProgress* progress = nullptr) {
    return PaginateAll(Context::background(), "gw.example.com", method, path, body, listPath, limit,
                       clientWith(transport), hint, progress);
  }
  std::vector<std::string> urls() const {
    std::vector<std::string> out;
    for (const auto& r : transport->sent) out.push_back(r.url);
    return out;
  }
  // Shared because the client made by clientWith uses the transport during the call while the test
  // still reads sent afterwards.
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
};

// No TokenField is needed here: the next value is worked out from the number of items merged so
// far, not read from the page.
constexpr PaginationHint kOffset{.Strategy = "offset", .TokenParam = "page"};
constexpr PaginationHint kCursor{.Strategy = "cursor", .TokenParam = "cursor", .TokenField = "meta.next"};
// Both names are dotted paths, but into different documents: TokenParam says where the cursor is
// written in the request body, TokenField where it is read in the response.
constexpr PaginationHint kBodyCursor{.Strategy = "body-cursor", .TokenParam = "variables.after",
                                     .TokenField = "data.pageInfo.endCursor"};

TEST_F(Paginate, OffsetCountsItemsNotPages) {
  // The first request keeps the caller's page=1. After ten items the next value is 10, not 2, and
  // after twenty it is 20; the starting 1 is not added in. The empty third page ends the run and
  // contributes nothing.
  transport->script = {{200, itemsPage(0, 10)}, {200, itemsPage(10, 10)}, {200, "[]"}};
  auto merged = paginate("/tokens?page=1", kOffset);
  ASSERT_TRUE(merged) << merged.error().text();
  EXPECT_EQ(merged->front(), '[');
  EXPECT_EQ(*merged, itemsPage(0, 20));
  EXPECT_EQ(urls(), (std::vector<std::string>{"https://gw.example.com/tokens?page=1",
                                              "https://gw.example.com/tokens?page=10",
                                              "https://gw.example.com/tokens?page=20"}));
}

TEST_F(Paginate, CursorStopsAfterThePageWithoutANextCursor) {
  // The second page still adds its item 3 although its cursor is empty; the third response must
  // stay unused. The result is rebuilt around the list path alone, so meta does not appear in it.
  transport->script = {{200, R"({"items":[1,2],"meta":{"next":"c2"}})"},
                       {200, R"({"items":[3],"meta":{"next":""}})"},
                       {200, R"({"items":[4]})"}};
  auto merged = paginate("/list?b=x+y&a=1", kCursor, 100, "items");
  ASSERT_TRUE(merged) << merged.error().text();
  EXPECT_EQ(*merged, R"({"items":[1,2,3]})");
  // The cursor joins the caller's query, keys in order.
  EXPECT_EQ(urls(), (std::vector<std::string>{"https://gw.example.com/list?b=x+y&a=1",
                                              "https://gw.example.com/list?a=1&b=x+y&cursor=c2"}));

  transport->sent.clear();
  // A missing cursor field ends the pages just as an empty one does.
  transport->script = {{200, R"({"items":[1],"meta":{}})"}, {200, R"({"items":[2]})"}};
  merged = paginate("/list", kCursor, 100, "items");
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, R"({"items":[1]})");
  EXPECT_EQ(transport->sent.size(), 1u);
}

TEST_F(Paginate, PageLimit) {
  struct Case {
    int limit;
    size_t requests;
  };
  // A limit of zero or below falls back to 100 pages.
  const Case cases[] = {{2, 2}, {0, 100}, {-5, 100}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    transport->sent.clear();
    transport->script.clear();
    // With 120 one-item pages the script outlasts the largest limit, so it is the limit that stops
    // the loop. Reaching it is a success that returns what was gathered.
    for (int i = 0; i < 120; ++i) transport->script.push_back({200, itemsPage(i, 1)});
    auto merged = paginate("/t", kOffset, c.limit);
    ASSERT_TRUE(merged);
    EXPECT_EQ(transport->sent.size(), c.requests);
    EXPECT_EQ(*merged, itemsPage(0, static_cast<int>(c.requests)));  // no notice of the limit
  }
}

TEST_F(Paginate, PagesWithoutItemsGiveNull) {
  // A list that never received an item is encoded as null, not as []. With a list path the
  // surrounding objects are still built and the null sits at the path. A body that is not JSON
  // counts as a page without items, not as an error.
  struct Case {
    std::string page;
    std::string listPath;
    std::string merged;
  };
  const Case cases[] = {
      {R"({"items":[1]})", "", "null"},  // an object while no list path is set
      {"[]", "", "null"},
      {"not json", "", "null"},
      {R"({"data":{"items":[]}})", "data.items", R"({"data":{"items":null}})"},
      {R"([1,2])", "items", R"({"items":null})"},  // an array while a list path is set
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    transport->sent.clear();
    transport->script = {{200, c.page}};
    auto merged = paginate("/t", kOffset, 100, c.listPath);
    ASSERT_TRUE(merged);
    EXPECT_EQ(*merged, c.merged);
    EXPECT_EQ(transport->sent.size(), 1u);
  }
}

TEST_F(Paginate, ItemsAreReencodedCompactSortedAndAsFloats) {
  // Items are decoded and encoded again, so 1.0 becomes 1, 2e0 becomes 2 and the keys are sorted.
  // A null inside the list counts as an item and is kept.
  transport->script = {{200, R"({"d":{"l":[{"b":1.0,"a":"<x>"}, 2e0, null]}})"}, {200, R"({"d":{"l":{}}})"}};
  auto merged = paginate("/t", kOffset, 100, "d.l");
  ASSERT_TRUE(merged) << merged.error().text();
  EXPECT_EQ(*merged, R"({"d":{"l":[{"a":"\u003cx\u003e","b":1},2,null]}})");
  EXPECT_EQ(transport->sent.size(), 2u);  // a list that is not an array ends the pages
}

// The cursor is read only as a text at its path in a page object; anything else ends the pages.
TEST_F(Paginate, CursorIsATextAtItsPath) {
  // The index form arr[0].s reaches into an array on the way to the text. The number 7 is not
  // converted to "7"; it ends the pages as a missing field does.
  struct Case {
    const char* name;
    const char* tokenField;
    std::string listPath, firstPage;
    std::vector<std::string> urls;
  };
  const std::string first = "https://gw.example.com/list";
  const Case cases[] = {
      {"through an array", "arr[0].s", "items", R"({"items":[1],"arr":[{"s":"c2"}]})", {first, first + "?cursor=c2"}},
      {"a number", "meta.next", "items", R"({"items":[1],"meta":{"next":7}})", {first}},
      {"missing", "meta.next", "items", R"({"items":[1],"meta":{}})", {first}},
      {"a page that is not an object", "meta.next", "", "[1]", {first}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transport->sent.clear();
    // A second response is ready in every case, so a cursor accepted by mistake would show up as a
    // second URL.
    transport->script = {{200, c.firstPage}, {200, R"({"items":[2]})"}};
    const PaginationHint hint{.Strategy = "cursor", .TokenParam = "cursor", .TokenField = c.tokenField};
    ASSERT_TRUE(paginate("/list", hint, 100, c.listPath));
    EXPECT_EQ(urls(), c.urls);
  }
}

TEST_F(Paginate, SetQueryParam) {
  // An existing value is replaced, and repeated keys collapse into one: page=1&page=2 becomes
  // page=5. In the undecodable query the valid a=1 is lost along with the bad part, leaving just
  // the new parameter.
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"/t", "/t?page=5"},
      {"/t?page=1&z=a+b", "/t?page=5&z=a+b"},
      {"/t?page=1&page=2", "/t?page=5"},
      {"/t?z=%zz&a=1", "/t?page=5"},  // a query that does not decode is dropped
      {"/t?", "/t?page=5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(setQueryParam(c.path, "page", "5"), c.expected);
  }
}

TEST_F(Paginate, BodyCursorFollowsTheCursorUntilHasNextPageIsFalse) {
  // The body has variables but no after key, so the first request must go out unchanged and the
  // later ones must gain the key beside first.
  const http::BodyValue body = http::RawBody{R"({"query":"q","variables":{"first":2}})"};
  // Only a boolean false in hasNextPage stops the run, and it does so although c4 is present. A
  // missing flag or the text "no" leaves the decision to the cursor. Item 6 must therefore never
  // be fetched.
  transport->script = {
      {200, R"({"data":{"items":[1,2],"pageInfo":{"hasNextPage":true,"endCursor":"c1"}}})"},
      {200, R"({"data":{"items":[3],"pageInfo":{"endCursor":"c2"}}})"},  // no flag: does not stop
      {200, R"({"data":{"items":[4],"pageInfo":{"hasNextPage":"no","endCursor":"c3"}}})"},  // nor one not a boolean
      {200, R"({"data":{"items":[5],"pageInfo":{"hasNextPage":false,"endCursor":"c4"}}})"},
      {200, R"({"data":{"items":[6]}})"},
  };
  auto merged = paginate("/graphql", kBodyCursor, 100, "data.items", body, "POST");
  ASSERT_TRUE(merged) << merged.error().text();
  EXPECT_EQ(*merged, R"({"data":{"items":[1,2,3,4,5]}})");
  // An assertion rather than an expectation, because the indexing below would run past the end of
  // a shorter list.
  ASSERT_EQ(transport->sent.size(), 4u);
  EXPECT_EQ(*transport->sent[0].body, R"({"query":"q","variables":{"first":2}})");
  // Each cursor replaces the one before it, and after sorts ahead of first because the body is
  // encoded again with sorted keys.
  EXPECT_EQ(*transport->sent[1].body, R"({"query":"q","variables":{"after":"c1","first":2}})");
  EXPECT_EQ(*transport->sent[2].body, R"({"query":"q","variables":{"after":"c2","first":2}})");
  EXPECT_EQ(*transport->sent[3].body, R"({"query":"q","variables":{"after":"c3","first":2}})");
}

TEST_F(Paginate, BodyCursorNeedsAJSONObjectBody) {
  // This page announces a successor, so a second request body would have to be built from the
  // caller's body, which none of the cases allow.
  const std::string firstPage = R"({"data":{"items":[1],"pageInfo":{"hasNextPage":true,"endCursor":"c1"}}})";
  struct Case {
    http::BodyValue body;
    PaginationHint hint;
    std::string message;
  };
  const Case cases[] = {
      {http::BodyValue(), kBodyCursor, "pagination body must be JSON"},
      {http::FormValues{{"a", {"1"}}}, kBodyCursor, "pagination body must be JSON"},
      {http::RawBody{"[1]"}, kBodyCursor, "pagination body is not JSON: the JSON value is not an object"},
      {http::RawBody{"{"}, kBodyCursor, "pagination body is not JSON: "},
      {http::RawBody{"{}"}, {.Strategy = "body-cursor", .TokenField = "data.pageInfo.endCursor"},
       "pagination token body path is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    transport->script = {{200, firstPage}};
    auto merged = paginate("/graphql", c.hint, 100, "data.items", c.body, "POST");
    ASSERT_FALSE(merged);
    // A prefix is compared because the case with the body "{" goes on with the JSON parser's own
    // text.
    EXPECT_TRUE(merged.error().text().starts_with(c.message)) << merged.error().text();
  }
}

TEST_F(Paginate, AFailedPageFailsEverything) {
  // The ten items of the good first page are not returned: the caller gets either the full list or
  // the error, and the HTTPError can still be found inside it.
  transport->script = {{200, itemsPage(0, 10)}, {500, R"({"message":"boom"})"}};
  auto merged = paginate("/t", kOffset);
  ASSERT_FALSE(merged);
  const auto* httpErr = find<http::HTTPError>(merged.error());
  ASSERT_NE(httpErr, nullptr);
  EXPECT_EQ(httpErr->Status, 500);
}

TEST_F(Paginate, UnknownStrategyFetchesOnePage) {
  // An unrecognised strategy is not an error. The first page is returned as the whole result and
  // the second response stays unused.
  transport->script = {{200, itemsPage(0, 3)}, {200, itemsPage(3, 3)}};
  auto merged = paginate("/t", PaginationHint{.Strategy = "link-header", .TokenParam = "p"});
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, itemsPage(0, 3));
  EXPECT_EQ(transport->sent.size(), 1u);
}

// Puts all callbacks into one list of short texts, so a test checks their order as well as their
// values. "2:14" means two pages and fourteen items in total.
struct RecordingProgress : ModeProgress {
  void pagesFetched(int pages, std::size_t items) override { events.push_back(std::to_string(pages) + ":" + std::to_string(items)); }
  void waiting(std::chrono::nanoseconds, std::chrono::nanoseconds) override { events.push_back("wait"); }
  void pageLimitReached(int pages) override { events.push_back("limit:" + std::to_string(pages)); }
  void finish() override { events.push_back("finish"); }
  std::vector<std::string> events;
};

TEST_F(Paginate, ProgressHearsOfEveryPageAndTheEnd) {
  RecordingProgress progress;
  transport->script = {{200, itemsPage(0, 10)}, {200, itemsPage(10, 4)}, {200, "[]"}};
  ASSERT_TRUE(paginate("/t", kOffset, 100, "", {}, "GET", &progress));
  // The item count is a running total, 10 and then 10 + 4. The empty page that ends the run is not
  // reported as fetched.
  EXPECT_EQ(progress.events, (std::vector<std::string>{"1:10", "2:14", "finish"}));

  progress.events.clear();
  // A failure on the first page still calls finish, so a display that was started can be closed on
  // errors too.
  transport->script = {{503, ""}};
  ASSERT_FALSE(paginate("/t", kOffset, 100, "", {}, "GET", &progress));
  EXPECT_EQ(progress.events, (std::vector<std::string>{"finish"}));
}

TEST_F(Paginate, OnlyTheLimitEndingThePagesIsReported) {
  struct Case {
    const char* name;
    PaginationHint hint;
    std::deque<testing::ScriptedResponse> script;
    int limit;
    std::string listPath;
    std::vector<std::string> events;
  };
  // All three runs send no more than two pages. The limit is reported just where more could have
  // followed: a full offset page leaves that open, while an empty page or a missing cursor ends
  // the list by itself.
  const std::vector<Case> cases = {
      {"offset at the limit", kOffset, {{200, itemsPage(0, 2)}, {200, itemsPage(2, 2)}}, 2, "", {"1:2", "2:4", "limit:2", "finish"}},
      {"empty page before the limit", kOffset, {{200, itemsPage(0, 2)}, {200, "[]"}}, 2, "", {"1:2", "finish"}},
      {"cursor ends on the last allowed page", kCursor,
       {{200, R"({"items":[1],"meta":{"next":"c"}})"}, {200, R"({"items":[2]})"}}, 2, "items", {"1:1", "2:2", "finish"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingProgress progress;
    transport->script = c.script;
    ASSERT_TRUE(paginate("/t", c.hint, c.limit, c.listPath, {}, "GET", &progress));
    EXPECT_EQ(progress.events, c.events);
  }
}

TEST_F(Paginate, InvocationPagesOnlyWithAHint) {
  // The default supplies page=1 in the first URL, as no arguments are passed. Two items later the
  // next value is 2.
  const ParamSpec params[] = {{.Name = "page", .Flag = "page", .In = "query", .ValueType = "int64", .Default = "1"}};
  CommandSpec spec{.Method = "GET", .PathTpl = "/tokens", .Params = params, .Output = {.Pagination = &kOffset}};
  OperationOptions options{.Spec = spec, .Host = "gw.example.com", .Client = clientWith(transport), .All = true};
  transport->script = {{200, itemsPage(0, 2)}, {200, "[]"}};
  auto result = InvokeOperation(Context::background(), {}, options);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, itemsPage(0, 2));
  EXPECT_EQ(urls(), (std::vector<std::string>{"https://gw.example.com/tokens?page=1",
                                              "https://gw.example.com/tokens?page=2"}));

  transport->sent.clear();
  // All stays true, so the hint alone decides: without it the same script yields a single request.
  options.Spec.Output.Pagination = nullptr;
  transport->script = {{200, itemsPage(0, 2)}, {200, "[]"}};
  result = InvokeOperation(Context::background(), {}, options);
  ASSERT_TRUE(result);
  EXPECT_EQ(transport->sent.size(), 1u);
}

// --all as a command runs it, with the built-in transport: every page over the first connection.
TEST(PaginateOverHTTP, EveryPageGoesOverOneConnection) {
  testkit::TestServer server;
  // The pages hold 10, 10 and 5 items, and the empty fourth ends the run, which gives 25 items
  // from four requests.
  server.script({testkit::json(200, itemsPage(0, 10)), testkit::json(200, itemsPage(10, 10)),
                 testkit::json(200, itemsPage(20, 5)), testkit::json(200, "[]")});
  auto merged = PaginateAll(Context::background(), server.url(), "GET", "/tokens", {}, "", 100,
                            http::ClientOptions{}, kOffset, nullptr);
  ASSERT_TRUE(merged) << merged.error().text();
  EXPECT_EQ(*merged, itemsPage(0, 25));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  // A new TCP connection would normally come from another client port, so equal ports show that
  // the connection was reused.
  for (const auto& r : requests) EXPECT_EQ(r.clientPort, requests[0].clientPort) << r.path;
}

}  // namespace
}  // namespace ferno::runtime
