// Checks the harness and the stand-in gateway that every end-to-end test relies on.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

// Yields "" when the value is not an object, the member is absent or it is not a string, so an
// unexpected reply shows up as a failed comparison instead of tripping a rapidjson assertion. A
// missing member and an empty one look the same here, so comparing with "" does not prove that the
// member exists.
std::string text(const rapidjson::Value& value, const char* member) {
  return value.IsObject() && value.HasMember(member) && value[member].IsString() ? value[member].GetString() : "";
}

// One gateway process serves the whole suite, and the reset before each test keeps tests
// independent. A test may therefore delete data, add rules or change settings without undoing it,
// but must not count on anything left by another test.
class GatewayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gateway_ = new Gateway(); }
  // Deleting the object stops the child process. The pointer goes back to null so that it does not
  // dangle between this point and a later suite set-up, as when the tests are repeated in one run.
  static void TearDownTestSuite() {
    delete gateway_;
    gateway_ = nullptr;
  }
  // Also empties the request log, which is why tests can expect exact log sizes counted from their
  // own first request.
  void SetUp() override { gateway().reset(); }
  // Valid only between suite set-up and tear-down, since the pointer is null outside that span.
  static Gateway& gateway() { return *gateway_; }
  // Sends the bearer token the gateway was started with. A token changed later through the config
  // control is not picked up, so calls then answer 401 until a reset.
  HttpReply call(const std::string& method, const std::string& target, const std::string& body = "",
                 const std::string& contentType = "") {
    return gateway().send(method, target, body, contentType, gateway().authHeaders());
  }

 private:
  static Gateway* gateway_;
};

Gateway* GatewayTest::gateway_ = nullptr;

TEST_F(GatewayTest, HelloAnswersOnlyTheConfiguredCredential) {
  struct Case {
    const char* name;
    Headers headers;
    int status;
    // Compared only for rows that expect an error; the 200 rows leave it empty.
    const char* message;
  };
  // The two 401 messages tell apart a credential that was read and rejected from one that was
  // never seen. A bare token in Authorization is read and disallowed, while the right token in
  // X-API-Key counts as missing because that header is not configured here.
  const Case cases[] = {
      {"bearer", {{"Authorization", "Bearer test-token"}}, 200, ""},
      {"api key header", {{"X-Vorn-Authorization", "test-token"}}, 200, ""},
      {"nothing", {}, 401, "Authorization field missing"},
      {"wrong bearer", {{"Authorization", "Bearer nope"}}, 401, "Access to this API has been disallowed"},
      {"token without scheme", {{"Authorization", "test-token"}}, 401, "Access to this API has been disallowed"},
      {"unconfigured header", {{"X-API-Key", "test-token"}}, 401, "Authorization field missing"},
  };
  for (const auto& c : cases) {
    // The rows share the same checks, so the trace is what names the failing row in the output.
    SCOPED_TRACE(c.name);
    HttpReply reply = gateway().get("/hello", c.headers);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.header("Content-Type"), "application/json");
    auto body = reply.json();
    if (c.status == 200) {
      EXPECT_EQ(text(body, "status"), "pass");
      EXPECT_EQ(text(body, "version"), "5.3.0");
      EXPECT_EQ(text(body, "description"), "Vorn Gateway API");
    } else {
      EXPECT_EQ(text(body, "status"), "error");
      EXPECT_EQ(text(body, "message"), c.message);
    }
  }
}

// These options are fixed when the process starts, so the test runs its own gateway instead of the
// shared one. Naming a header on the command line replaces the default: X-Vorn-Authorization is
// refused even with the right token. Bearer authorization keeps working beside it.
TEST(GatewayOptionsTest, TokenAndApiKeyHeaderComeFromTheCommandLine) {
  // The braces fill GatewayOptions by position, token first and then extraArgs, so reordering
  // those fields would change what this line means.
  Gateway gateway(GatewayOptions{"other-token", {"--api-key-header", "X-API-Key"}});
  EXPECT_EQ(gateway.get("/hello", {{"Authorization", "Bearer other-token"}}).status, 200);
  EXPECT_EQ(gateway.get("/hello", {{"X-API-Key", "other-token"}}).status, 200);
  EXPECT_EQ(gateway.get("/hello", {{"X-Vorn-Authorization", "other-token"}}).status, 401);
  EXPECT_EQ(gateway.get("/hello", {{"Authorization", "Bearer test-token"}}).status, 401);
}

TEST(GatewayOptionsTest, TlsServesHttpsWithATrustableCertificate) {
  GatewayOptions options;
  options.tls = true;
  Gateway gateway(options);
  EXPECT_EQ(gateway.baseUrl(), "https://" + gateway.host());
  // Fatal, because the HTTPS request below is verified against this file.
  ASSERT_TRUE(std::filesystem::exists(gateway.certificatePath()));
  HttpReply reply = gateway.get("/hello", gateway.authHeaders());  // verified against that certificate
  EXPECT_EQ(reply.status, 200);
  // Exactly one entry means that nothing done while starting the gateway ends up in the log.
  EXPECT_EQ(gateway.requests().Size(), 1u);

  Gateway plain;
  EXPECT_EQ(plain.certificatePath(), "");
  EXPECT_EQ(plain.baseUrl(), "http://" + plain.host());
}

// One request per operation of the API, against the seeded data: each route exists and succeeds.
TEST_F(GatewayTest, EveryOperationIsServed) {
  // Two rows use this id, one deleting the certificate and one reading it; both can succeed
  // because the data is reset before each row.
  const std::string cert = "/vorn/certs/defaulte231508cf5b7c8b287fc2dd86646a5dbcfc94b3c1bf80ab73c1a872fa0b3430a";
  const std::string json = "application/json";
  const std::string form = "application/x-www-form-urlencoded";
  // The status comes last and defaults to 200, so only rows that expect something else spell it
  // out, such as hot-reload with 202.
  struct Case {
    std::string operation, method, target, body, contentType;
    int status = 200;
  };
  const Case cases[] = {
      {"create-api", "POST", "/vorn/apis", R"({"name":"New","api_id":"new"})", json},
      {"delete-api", "DELETE", "/vorn/apis/httpbin", "", ""},
      {"get-api", "GET", "/vorn/apis/httpbin", "", ""},
      {"list-api-versions", "GET", "/vorn/apis/httpbin/versions", "", ""},
      {"list-apis", "GET", "/vorn/apis", "", ""},
      {"update-api", "PUT", "/vorn/apis/httpbin", R"({"name":"Renamed"})", json},
      {"batch", "POST", "/httpbin/vorn/batch", R"({"requests":[{"method":"GET","relative_url":"/get"}]})", json},
      {"invalidate-cache", "DELETE", "/vorn/cache/httpbin", "", ""},
      {"add-cert", "POST", "/vorn/certs?org_id=o1", "-----BEGIN CERTIFICATE-----\nAA==\n-----END CERTIFICATE-----\n", "text/plain"},
      {"delete-certs", "DELETE", cert, "", ""},
      {"list-certs", "GET", "/vorn/certs?mode=detailed", "", ""},
      {"list-certs-with-i-ds", "GET", cert, "", ""},
      {"debug-api-definition", "POST", "/vorn/debug", R"({"request":{"method":"GET","path":"/x"}})", json},
      {"hello", "GET", "/hello", "", ""},
      {"hot-reload", "GET", "/vorn/reload", "", "", 202},
      {"hot-reload-group", "GET", "/vorn/reload/group", "", ""},
      {"invalidate-jwk-cache", "DELETE", "/vorn/cache/jwks/httpbin", "", ""},
      {"invalidate-jwk-cache-for-all-ap-is", "DELETE", "/vorn/cache/jwks", "", ""},
      {"add-key", "POST", "/vorn/keys?hashed=true", R"({"rate":5})", json},
      {"create-custom-key", "POST", "/vorn/keys/fresh?suppress_reset=1", R"({"rate":5})", json},
      {"create-key", "POST", "/vorn/keys/create", R"({"rate":5})", json},
      {"delete-key", "DELETE", "/vorn/keys/k1", "", ""},
      {"get-key", "GET", "/vorn/keys/k1", "", ""},
      {"list-keys", "GET", "/vorn/keys", "", ""},
      {"set-policies-to-hashed-key", "POST", "/vorn/keys/policy/k1", R"({"apply_policies":["gold"]})", json},
      {"update-key", "PUT", "/vorn/keys/k1", R"({"rate":7})", json},
      {"validate-a-key-definition", "POST", "/vorn/keys/preview", R"({"rate":7})", json},
      {"create-mcp", "POST", "/vorn/mcps", R"({"info":{"title":"M"}})", json},
      {"delete-mcp", "DELETE", "/vorn/mcps/weather", "", ""},
      {"get-mcp", "GET", "/vorn/mcps/weather", "", ""},
      {"list-mc-ps", "GET", "/vorn/mcps", "", ""},
      {"update-mcp", "PUT", "/vorn/mcps/weather", R"({"info":{"title":"W"}})", json},
      {"create-o-auth-client", "POST", "/vorn/oauth/clients/create", R"({"api_id":"httpbin"})", json},
      {"delete-o-auth-client", "DELETE", "/vorn/oauth/clients/httpbin/client-1", "", ""},
      {"get-apis-for-oauth-app", "GET", "/vorn/oauth/clients/apis/client-1?orgID=default", "", ""},
      {"get-o-auth-client", "GET", "/vorn/oauth/clients/httpbin/client-1", "", ""},
      {"get-o-auth-client-tokens", "GET", "/vorn/oauth/clients/httpbin/client-1/tokens?page=1", "", ""},
      {"invalidate-o-auth-refresh", "DELETE", "/vorn/oauth/refresh/client-1?api_id=httpbin", "", ""},
      {"list-o-auth-clients", "GET", "/vorn/oauth/clients/httpbin", "", ""},
      {"purge-lapsed-o-auth-tokens", "DELETE", "/vorn/oauth/tokens?scope=lapsed", "", "", 202},
      {"revoke-all-tokens", "POST", "/vorn/oauth/revoke_all", "client_id=client-1&client_secret=Y2rgID12BTZus9UvdoQ7", form},
      {"revoke-single-token", "POST", "/vorn/oauth/revoke", "client_id=client-1&token=tok-client-1-001", form},
      {"rotate-oauth-client", "PUT", "/vorn/oauth/clients/httpbin/client-1/rotate", "", ""},
      {"update-o-auth-client", "PUT", "/vorn/oauth/clients/httpbin/client-1", R"({"description":"d"})", json},
      {"add-org-key", "POST", "/vorn/org/keys/org2?reset_quota=1", R"({"quota_max":5})", json},
      {"delete-org-key", "DELETE", "/vorn/org/keys/default", "", ""},
      {"get-org-key", "GET", "/vorn/org/keys/default?orgID=default", "", ""},
      {"list-org-keys", "GET", "/vorn/org/keys?filter=def", "", ""},
      {"update-org-key", "PUT", "/vorn/org/keys/default", R"({"quota_max":5})", json},
      {"add-policy", "POST", "/vorn/policies", R"({"name":"Silver"})", json},
      {"delete-policy", "DELETE", "/vorn/policies/default", "", ""},
      {"get-policy", "GET", "/vorn/policies/default", "", ""},
      {"list-policies", "GET", "/vorn/policies", "", ""},
      {"update-policy", "PUT", "/vorn/policies/default", R"({"name":"Default"})", json},
      {"get-schema", "GET", "/vorn/schema?oasVersion=3.0.3", "", ""},
      {"create-api-oas", "POST", "/vorn/apis/oas", R"({"openapi":"3.0.3","info":{"title":"N"}})", json},
      {"delete-oas-api", "DELETE", "/vorn/apis/oas/petstore", "", ""},
      {"download-api-oas-public", "GET", "/vorn/apis/oas/petstore/export?mode=public", "", ""},
      {"download-apis-oas-public", "GET", "/vorn/apis/oas/export", "", ""},
      {"get-oas-api", "GET", "/vorn/apis/oas/petstore", "", ""},
      {"import-oas", "POST", "/vorn/apis/oas/import", R"({"openapi":"3.0.3","info":{"title":"I"},"paths":{}})", json},
      {"list-apis-oas", "GET", "/vorn/apis/oas?mode=public", "", ""},
      {"list-oas-api-versions", "GET", "/vorn/apis/oas/petstore/versions", "", ""},
      {"patch-api-oas", "PATCH", "/vorn/apis/oas/petstore", R"({"info":{"title":"P"}})", json},
      {"update-api-oas", "PUT", "/vorn/apis/oas/petstore", R"({"openapi":"3.0.3","info":{"title":"P"}})", json},
  };
  // Catches a row dropped or added by accident before any request is sent; the number has to
  // change together with the table.
  ASSERT_EQ(std::size(cases), 65u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation + ": " + c.method + " " + c.target);
    // Rows use up the data that later rows need. For example, delete-api removes httpbin and
    // get-api reads it right after, which would be a 404 without this reset. It also makes the
    // order of the rows irrelevant.
    gateway().reset();
    HttpReply reply = call(c.method, c.target, c.body, c.contentType);
    EXPECT_EQ(reply.status, c.status) << reply.body;
  }
}

TEST_F(GatewayTest, UnknownIdsAnswer404WithAJsonError) {
  struct Case {
    const char* method;
    const char* target;
    const char* message;
  };
  // The messages separate an unknown id on a known route from a path with no route at all. The
  // last row shows the border: the unescaped slash in a/b makes an extra path segment, so the
  // answer is the general "Not found" and not "Key not found".
  const Case cases[] = {
      {"GET", "/vorn/keys/nope", "Key not found"},
      {"DELETE", "/vorn/keys/nope", "Key not found"},
      {"GET", "/vorn/policies/nope", "Policy not found"},
      {"GET", "/vorn/apis/nope", "API not found"},
      {"GET", "/vorn/apis/nope/versions", "API not found"},
      {"GET", "/vorn/apis/oas/nope", "API not found"},
      {"GET", "/vorn/mcps/nope", "MCP not found"},
      {"GET", "/vorn/oauth/clients/httpbin/nope", "OAuth Client ID not found"},
      {"GET", "/vorn/org/keys/nope", "Org not found"},
      {"DELETE", "/vorn/certs/nope", "Certificate not found"},
      {"GET", "/vorn/tasks/nope", "Task not found"},
      {"GET", "/vorn/nowhere", "Not found"},
      {"GET", "/vorn/keys/a/b", "Not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    HttpReply reply = call(c.method, c.target);
    EXPECT_EQ(reply.status, 404);
    auto body = reply.json();
    EXPECT_EQ(text(body, "status"), "error");
    EXPECT_EQ(text(body, "message"), c.message);
  }
}

TEST_F(GatewayTest, EscapedKeyIdIsStoredDecodedAndTheLogKeepsTheRawRequest) {
  // The path holds an escaped slash and an escaped space, and the query has unsorted names, a %2B
  // and a literal plus. Decoding and encoding these again, or sorting them, could give different
  // text, so the log checks below would notice a rewritten request.
  HttpReply created = call("POST", "/vorn/keys/a%2Fb%20c?z=1&a=x%2By+z", R"({"rate":5})", "application/json");
  ASSERT_EQ(created.status, 200) << created.body;
  EXPECT_EQ(text(created.json(), "key"), "a/b c");

  auto listed = call("GET", "/vorn/keys").json();
  ASSERT_TRUE(listed["keys"].IsArray());
  // Relies on the order of the list: the new key has to come ahead of the seeded k1.
  EXPECT_EQ(std::string(listed["keys"][0].GetString()), "a/b c");
  // With %2F the id stays one path segment and is decoded to a/b c afterwards. With a plain slash,
  // as in the next call, it splits into two segments and matches no key route.
  EXPECT_EQ(call("GET", "/vorn/keys/a%2Fb%20c").status, 200);
  EXPECT_EQ(call("GET", "/vorn/keys/a/b%20c").status, 404);

  auto log = gateway().requests();
  // The four calls above are the POST, the list and the two lookups; fetching the log adds no
  // entry of its own. Fatal, because entries 0 and 3 are read below.
  ASSERT_EQ(log.Size(), 4u);
  // Refers into the log document, so it can be used only as long as log lives.
  const auto& first = log[0];
  EXPECT_EQ(text(first, "method"), "POST");
  EXPECT_EQ(text(first, "path"), "/vorn/keys/a%2Fb%20c");
  EXPECT_EQ(text(first, "query"), "z=1&a=x%2By+z");
  EXPECT_EQ(text(first, "body"), R"({"rate":5})");
  // The two lookups use different letter case on purpose, to cover the case-insensitive search of
  // loggedHeader.
  EXPECT_EQ(loggedHeader(first, "content-type"), "application/json");
  EXPECT_EQ(loggedHeader(first, "AUTHORIZATION"), "Bearer test-token");
  EXPECT_EQ(first["status"].GetInt(), 200);
  EXPECT_EQ(log[3]["status"].GetInt(), 404);

  gateway().clearRequests();
  EXPECT_EQ(gateway().requests().Size(), 0u);
}

TEST_F(GatewayTest, InjectedFailuresComeFirstThenTheRealAnswer) {
  // Two failures with status 503 for this path only, each carrying Retry-After: 7.
  gateway().failNext(503, 2, "/vorn/keys", "7");
  EXPECT_EQ(call("GET", "/vorn/policies").status, 200);  // another path is not affected
  for (int i = 0; i < 2; ++i) {
    HttpReply failed = call("GET", "/vorn/keys");
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(failed.header("Retry-After"), "7");
    EXPECT_EQ(text(failed.json(), "message"), "Service Unavailable");
  }
  EXPECT_EQ(call("GET", "/vorn/keys").status, 200);
  // A rule whose count has run out is removed from the list, not kept with zero turns left.
  EXPECT_EQ(gateway().control("GET", "rules")["replies"].Size(), 0u);

  // A canned answer may carry its own body and headers, and applies before the credential check.
  gateway().control("POST", "respond",
                    R"({"status":202,"body":"{}","headers":{"Location":"http://elsewhere.test/x"}})");
  // Sent without a credential on purpose: a 202 instead of a 401 shows that the rule answers
  // first.
  HttpReply canned = gateway().get("/vorn/reload");
  EXPECT_EQ(canned.status, 202);
  // The rule gave its body as a JSON string, so the two characters inside it are sent as they are.
  // A body given as a JSON array or object is encoded instead, as the next test shows.
  EXPECT_EQ(canned.body, "{}");
  EXPECT_EQ(canned.header("Location"), "http://elsewhere.test/x");
  auto log = gateway().requests();
  // Canned answers are logged too, with the status that was actually sent.
  EXPECT_EQ(log[log.Size() - 1]["status"].GetInt(), 202);
}

// A rule's body is encoded once when stored and sent from those bytes on every turn, whether the
// media type is one the server may compress or not.
TEST_F(GatewayTest, ACannedBodyIsTheSameOnEveryTurn) {
  const std::string body = R"([{"id":"a\"b","n":1.50,"text":"\u00e9 ü"},{}])";
  const std::string encoded = R"([{"id":"a\"b","n":1.5,"text":"é ü"},{}])";
  for (const char* type : {"application/vnd.vorn+json", "application/json", "text/plain", "application/octet-stream"}) {
    SCOPED_TRACE(type);
    gateway().reset();
    // The body is spliced in as a JSON value without quotes around it, so the gateway receives an
    // array and has to encode it. The count of 2 matches the two turns below.
    gateway().control("POST", "respond",
                      std::string(R"({"status":200,"count":2,"path":"/vorn/keys","content_type":")") + type +
                          R"(","body":)" + body + "}");
    for (int turn = 0; turn < 2; ++turn) {
      // Needs no credential, because the rule answers before the credential check.
      HttpReply reply = gateway().get("/vorn/keys");
      EXPECT_EQ(reply.status, 200);
      EXPECT_EQ(reply.body, encoded);
      EXPECT_EQ(reply.header("Content-Type"), type);
    }
    EXPECT_EQ(call("GET", "/vorn/keys").status, 200);  // used up: the gateway's own list
    EXPECT_NE(call("GET", "/vorn/keys").body, encoded);
  }
}

TEST_F(GatewayTest, AKnownPathWithAnotherMethodIs405) {
  // A path that exists but lacks the method gives 405, unlike an unknown path, which gives 404.
  HttpReply reply = call("PATCH", "/vorn/keys");
  EXPECT_EQ(reply.status, 405);
  EXPECT_EQ(text(reply.json(), "message"), "Method not allowed");
}

TEST_F(GatewayTest, DelayRulesAreUsedUpWithoutChangingTheAnswer) {
  // The trailing star lets the rule cover /vorn/keys/k1, and the lower-case method still matches
  // GET. A delay of 0 ms keeps the test quick while the turns are counted all the same.
  gateway().control("POST", "delay", R"({"ms":0,"count":2,"path":"/vorn/keys*","method":"get"})");
  gateway().control("POST", "delay", R"({"ms":0,"count":-1,"path":"/vorn/policies"})");
  EXPECT_EQ(call("PUT", "/vorn/keys/k1", "{}", "application/json").status, 200);  // another method
  // The PUT matched the path but not the method, so it used no turn and both are left.
  EXPECT_EQ(gateway().control("GET", "rules")["delays"][0]["remaining"].GetInt(), 2);
  // Takes the first rule from 2 to 1 to 0, at which point it is dropped.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(call("GET", "/vorn/keys/k1").status, 200);
  auto rules = gateway().control("GET", "rules");
  ASSERT_EQ(rules["delays"].Size(), 1u);  // the used-up rule is gone, the endless one stays
  EXPECT_EQ(text(rules["delays"][0], "path"), "/vorn/policies");
  EXPECT_EQ(rules["delays"][0]["remaining"].GetInt(), -1);
}

TEST_F(GatewayTest, SettingsCanBeReadAndChanged) {
  // Only the settings named in the request change. The checks at the end find the token and
  // job_polls still at their starting values.
  auto changed = gateway().control("POST", "config", R"({"api_key_headers":["X-One","X-Two"],"page_size":3})");
  EXPECT_EQ(changed["page_size"].GetInt(), 3);
  EXPECT_EQ(gateway().get("/hello", {{"X-Two", "test-token"}}).status, 200);
  // The new list replaces the default header instead of adding to it.
  EXPECT_EQ(gateway().get("/hello", {{"X-Vorn-Authorization", "test-token"}}).status, 401);
  // The first page now holds 3 tokens, where the default page size gives 10.
  EXPECT_EQ(call("GET", "/vorn/oauth/clients/httpbin/client-1/tokens").json().Size(), 3u);
  auto read = gateway().control("GET", "config");
  EXPECT_EQ(text(read, "token"), "test-token");
  EXPECT_EQ(read["api_key_headers"].Size(), 2u);
  EXPECT_EQ(read["job_polls"].GetInt(), 2);
}

// control() turns a refusal into an exception. The values lie just outside what is accepted: a
// delay of 0 ms and a count of -1 are valid in other tests, while -1 ms and a count of 0 are not.
TEST_F(GatewayTest, BadControlRequestsAreRefused) {
  EXPECT_THROW(gateway().control("POST", "fail", R"({"status":42})"), std::runtime_error);
  EXPECT_THROW(gateway().control("POST", "fail", R"({"status":500,"count":0})"), std::runtime_error);
  EXPECT_THROW(gateway().control("POST", "delay", R"({"ms":-1})"), std::runtime_error);
  EXPECT_THROW(gateway().control("POST", "config", R"({"page_size":0})"), std::runtime_error);
  EXPECT_THROW(gateway().control("POST", "nothing-here"), std::runtime_error);
}

TEST_F(GatewayTest, ReloadRunsAsALongRunningTask) {
  HttpReply started = call("GET", "/vorn/reload");
  ASSERT_EQ(started.status, 202);
  std::string location = started.header("Location");
  // The number in the task id is predictable because the fixture has just reset the gateway.
  // Fatal, because the location is polled next.
  ASSERT_EQ(location, "/vorn/tasks/reload-1");
  // With job_polls at its default of 2, the first poll still answers 202 and the second answers
  // 200.
  HttpReply poll = call("GET", location);
  EXPECT_EQ(poll.status, 202);
  EXPECT_EQ(poll.header("Location"), location);
  poll = call("GET", location);
  EXPECT_EQ(poll.status, 200);
  EXPECT_EQ(text(poll.json(), "status"), "ok");
  EXPECT_EQ(call("GET", location).status, 200);  // done stays done

  // Now the first poll of a newly started task already finds it done.
  gateway().control("POST", "config", R"({"job_polls":1})");
  location = call("GET", "/vorn/reload").header("Location");
  EXPECT_EQ(call("GET", location).status, 200);
  // With block=true the reload answers 200 itself, so there is no task to poll.
  EXPECT_EQ(call("GET", "/vorn/reload?block=true").status, 200);
}

// The page parameter is an offset, not a page number: with 10 tokens received, ?page=10 starts at
// token 011. The exception is 1, which means the start and gives token 001, the same as no
// parameter. The client has 25 seeded tokens, so ?page=20 returns the last 5 and ?page=25 an empty
// array, not an error.
TEST_F(GatewayTest, TokensPageByTheCountOfTokensAlreadyReceived) {
  struct Case {
    const char* query;
    size_t items;
    const char* first;
  };
  const Case cases[] = {
      {"", 10, "tok-client-1-001"},         {"?page=1", 10, "tok-client-1-001"},
      {"?page=10", 10, "tok-client-1-011"}, {"?page=20", 5, "tok-client-1-021"},
      {"?page=25", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto page = call("GET", std::string("/vorn/oauth/clients/httpbin/client-1/tokens") + c.query).json();
    ASSERT_TRUE(page.IsArray());
    ASSERT_EQ(page.Size(), c.items);
    // An empty page has no element 0 to look at.
    if (c.items > 0) {
      EXPECT_EQ(text(page[0], "code"), c.first);
    }
  }
  EXPECT_EQ(call("GET", "/vorn/oauth/clients/httpbin/client-1/tokens?page=two").status, 400);
}

TEST_F(GatewayTest, BodiesMustHaveTheOperationsMediaType) {
  const std::string pem = "-----BEGIN CERTIFICATE-----\nAA==\n-----END CERTIFICATE-----\n";
  // The order of these three calls matters. The refused upload must not store the certificate, or
  // the next call would be a duplicate and answer 403. That next call also shows that a charset
  // parameter does not spoil the media type.
  EXPECT_EQ(call("POST", "/vorn/certs", pem, "application/json").status, 400);
  EXPECT_EQ(call("POST", "/vorn/certs", pem, "text/plain; charset=utf-8").status, 200);
  EXPECT_EQ(call("POST", "/vorn/certs", pem, "text/plain").status, 403);  // the same certificate again

  const std::string credentials = "client_id=client-1&client_secret=Y2rgID12BTZus9UvdoQ7";
  // A wrong media type answers 400, while a wrong secret in a proper form answers 403. Neither may
  // revoke anything; the last call, with the right credentials, empties the token list.
  EXPECT_EQ(call("POST", "/vorn/oauth/revoke_all", R"({"client_id":"client-1"})", "application/json").status, 400);
  EXPECT_EQ(call("POST", "/vorn/oauth/revoke_all", "client_id=client-1&client_secret=wrong",
                 "application/x-www-form-urlencoded").status, 403);
  EXPECT_EQ(call("POST", "/vorn/oauth/revoke_all", credentials, "application/x-www-form-urlencoded").status, 200);
  EXPECT_EQ(call("GET", "/vorn/oauth/clients/httpbin/client-1/tokens").json().Size(), 0u);

  // The first call has the wrong media type for a key; the second has the right type but a body
  // that does not parse. Both answer 400.
  EXPECT_EQ(call("POST", "/vorn/keys/k9", "rate=5", "application/x-www-form-urlencoded").status, 400);
  EXPECT_EQ(call("POST", "/vorn/keys/k9", "{not json", "application/json").status, 400);
}

TEST_F(GatewayTest, ResetBringsBackTheSeededData) {
  ASSERT_EQ(call("DELETE", "/vorn/keys/k1").status, 200);
  gateway().control("POST", "config", R"({"token":"changed"})");
  // The key is already deleted, yet the answer is 401 and not 404: the credential is checked
  // before the key is looked up.
  EXPECT_EQ(call("GET", "/vorn/keys/k1").status, 401);
  // The reset gets through although the gateway's token no longer matches the one this object
  // holds.
  gateway().reset();
  EXPECT_EQ(call("GET", "/vorn/keys/k1").status, 200);
  // Only the lookup after the reset is left; the earlier calls went away with the old log.
  EXPECT_EQ(gateway().requests().Size(), 1u);
}

TEST_F(GatewayTest, NewIdsAreTheSameOnEveryRun) {
  std::string first = text(call("POST", "/vorn/keys", "{}", "application/json").json(), "key");
  // Starts the sequence of generated ids over, so the same request gets the same id again.
  gateway().reset();
  std::string again = text(call("POST", "/vorn/keys", "{}", "application/json").json(), "key");
  EXPECT_EQ(first, again);
  // Also rules out that the two ids matched only because both were "", which is what text() gives
  // for a missing member.
  EXPECT_TRUE(first.starts_with("default")) << first;
  // Without a reset in between, the sequence moves on and the id differs.
  EXPECT_NE(first, text(call("POST", "/vorn/keys", "{}", "application/json").json(), "key"));
}

// --help describes every control with a curl example, and each example works as printed.
TEST_F(GatewayTest, HelpGivesAWorkingExampleOfEveryControl) {
  // A separate short-lived process that prints its help and exits; the examples below run against
  // the shared gateway.
  RunResult help = testkit::runCommand(gatewayPath(), {"--help"});
  ASSERT_EQ(help.exitCode, 0) << help.err;
  for (const char* control : {"GET /__control/ping", "GET /__control/requests", "DELETE /__control/requests",
                              "POST /__control/fail", "POST /__control/respond", "POST /__control/delay",
                              "GET /__control/rules", "GET /__control/config", "POST /__control/config",
                              "POST /__control/reset"}) {
    EXPECT_NE(help.out.find(control), std::string::npos) << control << "\n" << help.out;
  }
  // The examples: lines starting with curl, continued by a trailing backslash.
  std::vector<std::string> examples;
  // True while the last example ended in a backslash, so that the next non-blank line belongs to
  // it whatever it starts with.
  bool continued = false;
  std::size_t start = 0;
  while (start < help.out.size()) {
    std::size_t end = help.out.find('\n', start);
    // The last line may lack a newline. In that case start ends up one past the size and the loop
    // stops.
    if (end == std::string::npos) end = help.out.size();
    std::string line = help.out.substr(start, end - start);
    start = end + 1;
    // Hides the text() helper inside this loop.
    const std::size_t text = line.find_first_not_of(' ');
    if (text == std::string::npos) continue;
    line = line.substr(text);
    if (continued) examples.back() += " " + line;
    else if (line.starts_with("curl ")) examples.push_back(line);
    else continue;
    // There is an example to look at here, because the branches above either extended one, added
    // one or skipped the line. Dropping the backslash and joining with a space turns "curl a \"
    // followed by "b" into one command line.
    continued = examples.back().ends_with("\\");
    if (continued) examples.back().pop_back();
  }
  // One example for each of the ten controls checked above.
  EXPECT_EQ(examples.size(), 10u) << help.out;
  for (std::string example : examples) {
    // Replaces each PORT in the copy. The digits put in cannot form the word again, so the loop
    // ends.
    for (std::size_t at; (at = example.find("PORT")) != std::string::npos;)
      example.replace(at, 4, std::to_string(gateway().port()));
    SCOPED_TRACE(example);
    // Runs through a shell because the examples carry shell quoting. The added options discard the
    // reply body and print the status code, so the output is just that number.
    RunResult run = testkit::runCommand("/usr/bin/sh", {"-c", example + " -o /dev/null -w '%{http_code}'"});
    // By default curl exits with 0 even for an HTTP error, so this only shows that the exchange
    // took place; the status check below shows that the control accepted the example.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "200");
  }
}

}  // namespace
}  // namespace ferno::e2e
