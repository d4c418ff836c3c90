/*
 * Runs InvokeOperation against a scripted transport and checks both the request that went out and
 * the result that came back. A test queues its answers, builds inputs and options, calls invoke,
 * and then reads the sent requests beside the returned body or error. The cases cover request
 * building, validation, waiting, paging, dry runs and writing the body straight to an output.
 * Answers are used up in order, so a test that calls invoke more than once has to queue one for
 * every call whose answer matters.
 */
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

#include "http/http_error.h"
#include "runtime/operation.h"
#include "support/out_stream.h"
#include "tests/runtime/invocation/fake_transport.h"
#include "tests/testkit/broken_streams.h"

namespace ferno::runtime {
namespace {

using testing::clientWith;
using testing::FakeTransport;

// GoogleTest builds a new fixture for every test, so the script and the sent list start empty.
// Inside a test that loops they carry over from case to case.
class InvokeOperationTest : public ::testing::Test {
 protected:
  // The spec refers to its request body by pointer, so a body declared in a test must live until
  // invoke has returned.
  OperationOptions options(const CommandSpec& spec) {
    OperationOptions o;
    o.Spec = spec;
    o.Host = "gw.example.com";
    o.Client = clientWith(transport);
    return o;
  }
  Result<InvokeResult> invoke(const OperationInputs& in, const OperationOptions& o) {
    return InvokeOperation(Context::background(), in, o);
  }
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
};

// One parameter for the path, two for the query and one for a header; only keyID is required, so a
// test that sets it alone passes validation.
const ParamSpec kGetParams[] = {
    {.Name = "keyID", .Flag = "key-id", .In = "path", .ValueType = "string", .Required = true},
    {.Name = "mode", .Flag = "mode", .In = "query", .ValueType = "string"},
    {.Name = "verbose", .Flag = "verbose", .In = "query", .ValueType = "bool"},
    {.Name = "X-Request-ID", .Flag = "x-request-id", .In = "header", .ValueType = "string"},
};
const CommandSpec kGet{.Method = "GET", .PathTpl = "/vorn/keys/{keyID}", .Params = kGetParams};

TEST_F(InvokeOperationTest, SendsTheBuiltRequest) {
  transport->script.push_back({200, R"({"ok":true})"});
  OperationInputs in;
  // The same space is escaped in two ways: %20 in the path here, and "+" in the query value of
  // mode below.
  in.Values["keyID"] = std::string("a/b c");
  // A false that was supplied is still a value, so "verbose=false" appears in the URL instead of
  // being left out.
  in.Values["verbose"] = false;
  in.Values["mode"] = std::string("x y");
  in.Values["X-Request-ID"] = std::string("r1");
  auto r = invoke(in, options(kGet));
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->body, R"({"ok":true})");
  EXPECT_EQ(r->dryRun, nullptr);
  ASSERT_EQ(transport->sent.size(), 1u);
  const auto& req = transport->sent[0];
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.url, "https://gw.example.com/vorn/keys/a%2Fb%20c?mode=x+y&verbose=false");
  EXPECT_EQ(req.header.get("Accept"), "application/json");
  EXPECT_EQ(req.header.get("User-Agent"), "vorn");
  // Declared as X-Request-ID and read back in another case, so the check depends on header names
  // matching whatever their case.
  EXPECT_EQ(req.header.get("X-Request-Id"), "r1");
  EXPECT_FALSE(req.header.has("Content-Type"));
  // A request without a body holds no value at all, which differs from the empty body that an
  // empty file gives.
  EXPECT_FALSE(req.body.has_value());
}

TEST_F(InvokeOperationTest, NothingIsSentWhenValidationFails) {
  // Validation comes before the dry run, so both modes give the same error for the missing keyID.
  for (bool dryRun : {false, true}) {
    auto o = options(kGet);
    o.DryRun = dryRun;
    auto r = invoke({}, o);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), R"(required param "keyID" missing)");
  }
  EXPECT_TRUE(transport->sent.empty());
}

TEST_F(InvokeOperationTest, SetBodyIsCompactSortedJSON) {
  const RequestBody body{.Required = true, .MediaType = "application/json"};
  CommandSpec spec{.Method = "POST", .PathTpl = "/vorn/keys", .RequestBody = &body};
  OperationInputs in;
  // Values from Sets get an inferred type, so 3 becomes a number, while SetStrs keeps "5" as a
  // string. Writing tags[1] alone fills index 0 with null. The members come out sorted, whatever
  // the order of the assignments.
  in.Sets = {"spec.replicas=3", "spec.name=web", "tags[1]=x"};
  in.SetStrs = {"count=5"};
  auto r = invoke(in, options(spec));
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ(transport->sent.size(), 1u);
  const auto& req = transport->sent[0];
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.header.get("Content-Type"), "application/json");
  ASSERT_TRUE(req.body.has_value());
  EXPECT_EQ(*req.body, R"({"count":"5","spec":{"name":"web","replicas":3},"tags":[null,"x"]})");
}

TEST_F(InvokeOperationTest, PlainTextFileKeepsItsBytesAndMediaType) {
  const RequestBody body{.Required = true, .MediaType = "text/plain"};
  CommandSpec spec{.Method = "PUT", .PathTpl = "/vorn/notes", .RequestBody = &body};
  OperationInputs in;
  // The angle brackets and the final newline must arrive unchanged, as text that is not JSON is
  // neither parsed nor encoded again.
  in.Body = "line one\nline <two>\n";
  in.BodyGiven = true;
  ASSERT_TRUE(invoke(in, options(spec)));
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0].header.get("Content-Type"), "text/plain");
  EXPECT_EQ(transport->sent[0].body, std::optional<std::string>("line one\nline <two>\n"));
}

TEST_F(InvokeOperationTest, EmptyFileSendsAnEmptyBody) {
  const RequestBody body{.Required = true, .MediaType = "application/json"};
  CommandSpec spec{.Method = "POST", .PathTpl = "/vorn/reload", .RequestBody = &body};
  OperationInputs in;
  // Body stays empty and only this flag says that a file was supplied. That satisfies Required,
  // and the request carries an empty body together with its content type.
  in.BodyGiven = true;
  ASSERT_TRUE(invoke(in, options(spec)));
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0].body, std::optional<std::string>(""));
  EXPECT_EQ(transport->sent[0].header.get("Content-Type"), "application/json");
}

TEST_F(InvokeOperationTest, FormBodyIsURLEncoded) {
  const ParamSpec params[] = {
      {.Name = "user", .Flag = "user", .In = "formData", .ValueType = "string"},
      {.Name = "note", .Flag = "note", .In = "formData", .ValueType = "string"},
  };
  // The spec has no RequestBody; the formData parameters alone produce the body and its content
  // type.
  CommandSpec spec{.Method = "POST", .PathTpl = "/vorn/form", .Params = params};
  OperationInputs in;
  in.Values["user"] = std::string("a b&c");
  in.Values["note"] = std::string("z");
  ASSERT_TRUE(invoke(in, options(spec)));
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0].header.get("Content-Type"), "application/x-www-form-urlencoded");
  // Fields are sorted by name, so note precedes user although it is declared second. The space
  // becomes "+" and the ampersand %26, which keeps it from starting a new field.
  EXPECT_EQ(transport->sent[0].body, std::optional<std::string>("note=z&user=a+b%26c"));
}

TEST_F(InvokeOperationTest, EnvelopeBodyOnTheWire) {
  // The template supplies the fixed outer document, and MergePath names the object inside it that
  // takes the user's values.
  const RequestBody body{.Required = true,
                         .MediaType = "application/json",
                         .Template = R"({"apiVersion":"v1","kind":"Api","spec":{"enabled":true}})",
                         .MergePath = "spec"};
  const ParamSpec params[] = {{.Name = "name", .Flag = "name", .In = "variable", .ValueType = "string", .Required = true}};
  CommandSpec spec{.Method = "POST", .PathTpl = "/vorn/apis", .Params = params, .RequestBody = &body};
  OperationInputs in;
  in.Values["name"] = std::string("web");
  // The key is relative to MergePath, so replicas lands in spec next to the name variable, and the
  // template's own enabled member survives.
  in.Sets = {"replicas=2"};
  ASSERT_TRUE(invoke(in, options(spec)));
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0].body,
            std::optional<std::string>(R"({"apiVersion":"v1","kind":"Api","spec":{"enabled":true,"name":"web","replicas":2}})"));
}

TEST_F(InvokeOperationTest, ErrorStatusReturnsOnlyTheError) {
  transport->script.push_back({404, R"({"error":"no such key"})"});
  OperationInputs in;
  in.Values["keyID"] = std::string("k1");
  auto r = invoke(in, options(kGet));
  ASSERT_FALSE(r);
  // The HTTP error is looked up inside the returned error, so callers can get at the status and
  // URL and not just the text.
  const auto* he = find<http::HTTPError>(r.error());
  ASSERT_NE(he, nullptr);
  EXPECT_EQ(he->Status, 404);
  EXPECT_EQ(he->URL, "https://gw.example.com/vorn/keys/k1");
}

TEST_F(InvokeOperationTest, WaitReturnsTheBodyWhenThereIsNothingToFollow) {
  const CommandSpec spec{.Method = "POST", .PathTpl = "/vorn/reload"};
  // None of these gives a place to follow: a 202 without a Location, a 202 with an empty one, a
  // 200 whose Location is disregarded, and a 201 without one.
  const struct {
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
  } cases[] = {{202, {}}, {202, {{"Location", ""}}}, {200, {{"Location", "/elsewhere"}}}, {201, {}}};
  for (const auto& c : cases) {
    // The transport is shared by the cases, so the list is cleared to let the count below speak
    // for one case alone.
    transport->sent.clear();
    transport->script.push_back({c.status, "accepted body", c.headers});
    auto o = options(spec);
    o.Wait = true;
    auto r = invoke({}, o);
    ASSERT_TRUE(r) << c.status << ": " << r.error().text();
    EXPECT_EQ(r->body, "accepted body");
    EXPECT_EQ(transport->sent.size(), 1u);
  }
}

TEST_F(InvokeOperationTest, AllWithoutPaginationHintMakesOneRequest) {
  transport->script.push_back({200, "[1,2]"});
  // A second page is ready, so an unwanted further request would get a proper answer and show up
  // in the count. With no pagination hint in kGet, All and MaxPages change nothing.
  transport->script.push_back({200, "[3]"});
  OperationInputs in;
  in.Values["keyID"] = std::string("k");
  auto o = options(kGet);
  o.All = true;
  o.MaxPages = 5;
  auto r = invoke(in, o);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->body, "[1,2]");
  EXPECT_EQ(transport->sent.size(), 1u);
}

TEST_F(InvokeOperationTest, DryRunSendsNothingWhateverTheOtherSwitches) {
  const PaginationHint pages{.Strategy = "offset", .TokenParam = "offset"};
  // A copy, because kGet is constant and shared with other tests; the hint it points to must
  // outlive the call.
  CommandSpec spec = kGet;
  spec.Output.Pagination = &pages;
  OperationInputs in;
  // The required value is supplied so that validation passes. Otherwise the empty sent list would
  // prove nothing about the dry run.
  in.Values["keyID"] = std::string("k");
  auto o = options(spec);
  o.DryRun = true;
  o.All = true;
  o.Wait = true;
  (void)invoke(in, o);
  EXPECT_TRUE(transport->sent.empty());
}

// Covers who ends up with the body. Either it goes straight to RawOutput, with written true and
// r->body empty, or it is held and returned in r->body, with nothing on the output. Debug tracing
// and waiting each need the body and so force the second way.
TEST_F(InvokeOperationTest, RawOutputIsWrittenAsItArrivesWhenNothingElseNeedsTheBody) {
  const std::string body = R"([{"id":"a"},{"id":"b"}])";
  const CommandSpec reload{.Method = "POST", .PathTpl = "/vorn/reload"};
  struct Case {
    std::string name;
    bool debug, wait;
    bool wantWritten;
  };
  const Case cases[] = {
      {"plain", false, false, true},
      {"debug trace shows the body", true, false, false},
      {"wait may follow the answer", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    transport->script.push_back({200, body, {{"Content-Type", "application/json"}}});
    ferno::StringOutStream out, trace;
    auto o = options(reload);
    o.RawOutput = &out;
    o.Wait = c.wait;
    o.Client.Debug = c.debug;
    o.Client.DebugOut = &trace;
    auto r = invoke({}, o);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->written, c.wantWritten);
    EXPECT_EQ(out.str(), c.wantWritten ? body : "");
    EXPECT_EQ(r->body, c.wantWritten ? "" : body);
    // The trace must contain the body in the debug case and must lack it in the others.
    EXPECT_EQ(trace.str().find("{\"id\":\"a\"}") != std::string::npos, c.debug) << trace.str();
  }
}

// Runs the same failing answer with the body held and with it written out, and expects the same
// error both ways.
TEST_F(InvokeOperationTest, RawOutputFailsAsTheHeldBodyWould) {
  OperationInputs in;
  in.Values["keyID"] = std::string("k1");
  struct Case {
    std::string name;
    testing::ScriptedResponse answer;
    std::string wantWritten;  // with raw output
  };
  // An error status writes none of its body to the output. In the cut transfer the connection
  // breaks after 4 bytes, and the "0123" already written stays there.
  const Case cases[] = {
      {"error status", {404, R"({"error":"no such key"})"}, ""},
      {"transfer cut short", {200, "0123456789", {}, 4}, "0123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    transport->script.push_back(c.answer);
    auto held = invoke(in, options(kGet));
    // Queued again because the first call used up its answer; without it the second would get the
    // default 200 and succeed.
    transport->script.push_back(c.answer);
    ferno::StringOutStream out;
    auto o = options(kGet);
    o.RawOutput = &out;
    auto written = invoke(in, o);
    ASSERT_FALSE(held);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().text(), held.error().text());
    EXPECT_EQ(find<http::HTTPError>(written.error()) != nullptr, find<http::HTTPError>(held.error()) != nullptr);
    EXPECT_EQ(out.str(), c.wantWritten);
  }
}

TEST_F(InvokeOperationTest, RawOutputThatFailsEndsTheTransferWithItsOwnError) {
  OperationInputs in;
  in.Values["keyID"] = std::string("k1");
  // A body of 10 bytes and one of 3 MiB (3 << 20 = 3145728 bytes) must report the failing output
  // alike.
  for (std::size_t size : {std::size_t{10}, std::size_t{3} << 20}) {
    SCOPED_TRACE(size);
    transport->script.push_back({200, std::string(size, 'x')});
    testkit::BrokenOutput out;
    auto o = options(kGet);
    o.RawOutput = &out;
    auto r = invoke(in, o);
    ASSERT_FALSE(r);
    // The text names the output as the cause, so a failed write is not mistaken for a broken
    // connection.
    EXPECT_EQ(r.error().text(), "write output: stream error");
  }
}

}  // namespace
}  // namespace ferno::runtime
