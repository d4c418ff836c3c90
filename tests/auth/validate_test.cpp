// Credential validation: the check request, the display name and the assertions.
#include <gtest/gtest.h>

#include "auth/validate.h"
#include "http/authenticator.h"
#include "http/http_error.h"
#include "tests/testkit/test_server.h"

namespace ferno::auth {
namespace {

using testkit::json;
using testkit::TestServer;

// Runs the credential check against a local server and tests the helpers that read its JSON
// answer. Most validation tests set the server's reply, adjust the block built here and pass it to
// validateAgainst, which returns the display name or an error. That block reads version first and
// status second and leaves Assert unset, so a test can add its own. The later tests decode text
// directly and call pluck, pluckString and nonEmpty on the document, the rules on which names and
// assertions rest.
config::AuthValidate buildValidate() {
  config::AuthValidate v;
  v.Method = "GET";
  v.Path = "/hello";
  v.Display.UsernameField = "version";
  v.Display.FallbackField = "status";
  return v;
}

// Sends a fixed token, which the request test compares with the header received. Passing nullopt
// stands for a configuration without a check.
Result<std::string> validateAgainst(TestServer& server, const std::optional<config::AuthValidate>& validate) {
  return validateWithAuth(Context::background(), server.url(), std::make_shared<http::BearerAuth>("tok-123"),
                          validate, http::ClientOptions{});
}

struct DisplayCase {
  const char* name;
  std::string body;
  std::string want;
};

class DisplayNameTest : public ::testing::TestWithParam<DisplayCase> {};

// Each body arrives with status 200, so the outcome depends on the body alone.
TEST_P(DisplayNameTest, FromVersionFallingBackToStatus) {
  TestServer server;
  server.always(json(200, GetParam().body));
  auto name = validateAgainst(server, buildValidate());
  ASSERT_TRUE(name) << name.error().text();
  EXPECT_EQ(*name, GetParam().want);
}

// Numbers keep the text they were written with: 1e3 does not become 1000, and 9007199254740993,
// which is 2^53 + 1 and does not fit a double, stays exact. An empty string, null or an object in
// version moves on to status. When neither field gives text, the name is empty and the check still
// succeeds.
INSTANTIATE_TEST_SUITE_P(
    Bodies, DisplayNameTest,
    ::testing::Values(DisplayCase{"Version", R"({"status":"pass","version":"5.3.0"})", "5.3.0"},
                      DisplayCase{"StatusWithoutVersion", R"({"status":"pass"})", "pass"},
                      DisplayCase{"EmptyObject", "{}", ""},
                      DisplayCase{"NumberVersion", R"({"version":5,"status":"pass"})", "5"},
                      DisplayCase{"NumberKeepsExponentText", R"({"version":1e3})", "1e3"},
                      DisplayCase{"NumberKeepsTrailingZero", R"({"version":5.0})", "5.0"},
                      DisplayCase{"BigIntegerExact", R"({"version":9007199254740993})", "9007199254740993"},
                      DisplayCase{"BooleanVersion", R"({"version":true})", "true"},
                      DisplayCase{"ObjectVersionFallsBack", R"({"version":{"a":1},"status":"pass"})", "pass"},
                      DisplayCase{"EmptyStringFallsBack", R"({"version":"","status":"pass"})", "pass"},
                      DisplayCase{"NullVersionFallsBack", R"({"version":null,"status":"ok"})", "ok"},
                      DisplayCase{"EmptyBody", "", ""},
                      DisplayCase{"TrailingNewline", "{\"version\":\"1\"}\n", "1"},
                      DisplayCase{"NotAnObject", "[1,2]", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Validate, SendsTheCheckWithTheCredential) {
  TestServer server;
  server.always(json(200, "{}"));
  ASSERT_TRUE(validateAgainst(server, buildValidate()));
  auto seen = server.requests();
  // One check means one request, with no probe before it and no repeat.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].path, "/hello");
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok-123");
}

TEST(Validate, EmptyMethodMeansGet) {
  TestServer server;
  server.always(json(200, "{}"));
  auto v = buildValidate();
  v.Method = "";
  ASSERT_TRUE(validateAgainst(server, v));
  EXPECT_EQ(server.requests().at(0).method, "GET");
}

// Without a check block the credential is accepted untested: the call succeeds with an empty name
// and never contacts the server.
TEST(Validate, NoBlockSendsNothing) {
  TestServer server;
  auto name = validateAgainst(server, std::nullopt);
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "");
  EXPECT_TRUE(server.requests().empty());
}

TEST(Validate, FailedCheckIsReturnedUnchanged) {
  TestServer server;
  server.always(json(401, R"({"error":"unauthorized"})"));
  auto name = validateAgainst(server, buildValidate());
  ASSERT_FALSE(name);
  // The HTTP error must stay reachable inside the returned one, so that a caller can tell a 401
  // from other failures.
  const auto* httpErr = find<http::HTTPError>(name.error());
  ASSERT_NE(httpErr, nullptr);
  EXPECT_EQ(httpErr->Status, 401);
}

TEST(Validate, NothingToReadLeavesTheBodyUnparsed) {
  TestServer server;
  server.always(json(200, "not json at all"));
  // No display fields and no assertion, so nothing needs the body, and text that is not JSON is
  // accepted. The same reply would be a decode error if the block named a field to read.
  config::AuthValidate v;
  v.Path = "/hello";
  auto name = validateAgainst(server, v);
  ASSERT_TRUE(name) << name.error().text();
  EXPECT_EQ(*name, "");
}

struct FailureCase {
  const char* name;
  std::string body;
  // Without an assertion the failure must come from decoding.
  std::optional<config::AuthValidateAssert> assertion;
  std::string want;  // full error text
};

class ValidateFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ValidateFailureTest, Fails) {
  const auto& c = GetParam();
  TestServer server;
  server.always(json(200, c.body));
  auto v = buildValidate();
  v.Assert = c.assertion;
  auto name = validateAgainst(server, v);
  // On an unexpected success the message shows the name that was returned.
  ASSERT_FALSE(name) << "got " << *name;
  EXPECT_EQ(name.error().text(), c.want);
}

// The second value of an assertion demands a non-empty value, not just a present one. An empty
// field name refers to the whole body. Index 1 is out of range for an array of one element and
// counts as missing. Whitespace alone counts as empty, both as a body and as a string. An empty
// body is reported as such even when a field was asked for, instead of calling that field missing.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ValidateFailureTest,
    ::testing::Values(
        FailureCase{"TwoObjects", "{}{}", std::nullopt, "decode response: unexpected trailing data"},
        FailureCase{"GarbageAfterValue", "{\"version\":\"1\"} x", std::nullopt,
                    "decode response: unexpected trailing data"},
        FailureCase{"IndexOutOfRange", R"({"data":{"items":[1]}})", config::AuthValidateAssert{"data.items.1", false},
                    "validation assertion failed: field \"data.items.1\" is missing"},
        FailureCase{"BlankBodyNonEmpty", "  ", config::AuthValidateAssert{"", true},
                    "validation assertion failed: response body is empty"},
        FailureCase{"EmptyBodyAssertedField", "", config::AuthValidateAssert{"id", false},
                    "validation assertion failed: response body is empty"},
        FailureCase{"EmptyStringUnderNonEmpty", R"({"id":"  "})", config::AuthValidateAssert{"id", true},
                    "validation assertion failed: field \"id\" is empty"},
        FailureCase{"NullUnderNonEmpty", R"({"id":null})", config::AuthValidateAssert{"id", true},
                    "validation assertion failed: field \"id\" is empty"},
        FailureCase{"EmptyArrayUnderNonEmpty", R"({"id":[]})", config::AuthValidateAssert{"id", true},
                    "validation assertion failed: field \"id\" is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Validate, BrokenJSONIsADecodeError) {
  TestServer server;
  server.always(json(200, "{\"version\":"));
  auto name = validateAgainst(server, buildValidate());
  ASSERT_FALSE(name);
  EXPECT_TRUE(name.error().text().starts_with("decode response: ")) << name.error().text();
  // Input that breaks off must not be reported as trailing data, which is the message for a
  // complete value followed by more text.
  EXPECT_NE(name.error().text(), "decode response: unexpected trailing data");
}

TEST(Validate, AssertionsThatHold) {
  TestServer server;
  server.always(json(200, R"({"data":{"items":[{"name":"a"},{"name":"b"}]},"id":null,"version":"2"})"));
  // A null id satisfies an assertion of presence; the failure table shows it failing once
  // non-empty is demanded. The index -0 is read as 0 and finds the first item.
  for (const auto& a : {config::AuthValidateAssert{"data.items.1.name", true}, config::AuthValidateAssert{"id", false},
                        config::AuthValidateAssert{"", true}, config::AuthValidateAssert{"data.items.-0", true}}) {
    auto v = buildValidate();
    v.Assert = a;
    auto name = validateAgainst(server, v);
    ASSERT_TRUE(name) << a.Field << ": " << name.error().text();
    EXPECT_EQ(*name, "2");
  }
}

// An empty body is an error only when an assertion asks for something in it; with display fields
// alone it gives an empty name.
TEST(Validate, EmptyBodyWithoutAssertionIsAccepted) {
  TestServer server;
  server.always(json(200, ""));
  auto v = buildValidate();
  auto name = validateAgainst(server, v);
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "");
}

Result<rapidjson::Document> doc(const std::string& text) { return decodeKeepingNumberText(text); }

TEST(Pluck, PathWalk) {
  auto d = doc(R"({"a":{"b":[10,{"c":null},"s"]},"n":1,"e":{}})");
  ASSERT_TRUE(d);
  // The empty path finds nothing here, although an assertion with an empty field means the whole
  // body. A leading plus is accepted in an index, while -1 and a number too large for 64 bits find
  // nothing instead of wrapping round. Stepping below a number, string or null also finds nothing.
  struct Case {
    const char* path;
    bool found;
  } cases[] = {
      {"", false},        {"a", true},        {"a.b.0", true},     {"a.b.+1", true},  {"a.b.1.c", true},
      {"a.b.1.c.d", false}, {"a.b.3", false}, {"a.b.x", false},   {"a.b.-1", false}, {"a.b.0.x", false},
      {"n.x", false},     {"missing", false}, {"a.b.2.x", false},  {"e", true},       {"a.b.99999999999999999999", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pluck(*d, c.path) != nullptr, c.found) << c.path;
  // A JSON null that exists is a found value, distinct from the null pointer for a missing one.
  EXPECT_TRUE(pluck(*d, "a.b.1.c")->IsNull());
}

// Null, objects, arrays and missing members all give an empty string, which is what sends the
// display name to its fallback field. The number keeps its sign, trailing zero and exponent as
// written.
TEST(Pluck, StringsOfScalars) {
  auto d = doc(R"({"s":"text","n":-1.50e+2,"t":false,"z":null,"o":{},"a":[]})");
  ASSERT_TRUE(d);
  EXPECT_EQ(pluckString(*d, "s"), "text");
  EXPECT_EQ(pluckString(*d, "n"), "-1.50e+2");
  EXPECT_EQ(pluckString(*d, "t"), "false");
  EXPECT_EQ(pluckString(*d, "z"), "");
  EXPECT_EQ(pluckString(*d, "o"), "");
  EXPECT_EQ(pluckString(*d, "a"), "");
  EXPECT_EQ(pluckString(*d, "none"), "");
}

// Zero and false are values and so count as non-empty. Containers are judged by whether they hold
// anything, so [0] passes, and strings by whether anything but whitespace is left.
TEST(NonEmpty, Rules) {
  struct Case {
    const char* json;
    bool want;
  } cases[] = {{"null", false}, {"{}", false}, {"{\"a\":1}", true}, {"[]", false}, {"[0]", true},
               {"\"\"", false}, {"\" \\t\\n\"", false}, {"\"x\"", true}, {"0", true}, {"false", true}};
  for (const auto& c : cases) {
    auto d = doc(c.json);
    ASSERT_TRUE(d) << c.json;
    EXPECT_EQ(nonEmpty(*d), c.want) << c.json;
  }
}

TEST(DecodeKeepingNumberText, DeepNestingDoesNotExhaustTheStack) {
  // A parser that called itself for each level would need 200000 nested calls here. The path below
  // goes down only four levels, taking the first element each time.
  const std::size_t depth = 200000;
  auto d = doc(std::string(depth, '[') + std::string(depth, ']'));
  ASSERT_TRUE(d) << d.error().text();
  EXPECT_EQ(pluck(*d, "0.0.0.0") != nullptr, true);
  // The same depth without closing brackets must end in an error, not a crash.
  EXPECT_FALSE(doc(std::string(depth, '[')));
}

}  // namespace
}  // namespace ferno::auth
