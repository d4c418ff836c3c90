/*
 * Runs operations through InvokeOperation with DryRun set and checks the record that writeDryRun
 * prints in place of a real call. The fixture's dryRun joins the two steps and hands back either
 * the printed text or the error. Tests share the way the client is set up: a fake transport and a
 * counted credential refresh, both checked after each test to have stayed unused. The cases cover
 * the layout of the record, the masking of secrets in headers and bodies, and failures that come
 * before sending.
 */
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

#include "http/authenticator.h"
#include "runtime/dry_run.h"
#include "runtime/operation.h"
#include "support/out_stream.h"
#include "tests/runtime/invocation/fake_transport.h"

namespace ferno::runtime {
namespace {

using testing::clientWith;
using testing::FakeTransport;

// GoogleTest builds a new fixture for each test, so the transport's list and the refresh count
// start empty every time.
class DryRun : public ::testing::Test {
 protected:
  // The dry-run record of invoking `spec` with `in`, as written.
  Result<std::string> dryRun(const CommandSpec& spec, const OperationInputs& in, bool all = false,
                             bool wait = false) {
    // Options are built anew on each call, so a test may change client.Auth first and have the
    // next record use it.
    OperationOptions options{.Spec = spec, .Host = "gw.example.com", .Client = client, .DryRun = true,
                             .All = all, .Wait = wait};
    auto result = InvokeOperation(Context::background(), in, options);
    if (!result) return fail(result.error());
    // The record travels in its own field, so the result's response body must stay empty.
    EXPECT_TRUE(result->body.empty());
    if (!result->dryRun) return fail("no record");
    ferno::StringOutStream out;
    if (auto ok = writeDryRun(out, *result->dryRun); !ok) return fail(ok.error());
    return out.str();
  }

  void SetUp() override {
    // This assignment replaces the whole client, so it has to come before the credential and the
    // refresh hook are set.
    client = clientWith(transport);
    client.Auth = std::make_shared<http::BearerAuth>("t0ken");
    // The hook returns a working credential, so an unwanted refresh would not fail by itself; the
    // count checked in TearDown reveals it.
    client.RefreshAuth = [this](const Context&) -> Result<std::shared_ptr<const http::Authenticator>> {
      ++refreshes;
      return std::shared_ptr<const http::Authenticator>(std::make_shared<http::BearerAuth>("fresh"));
    };
  }
  void TearDown() override {
    EXPECT_TRUE(transport->sent.empty());  // a dry run never sends
    EXPECT_EQ(refreshes, 0);               // and never refreshes a credential
  }

  // The fixture keeps its own pointer to the transport given to the client, so TearDown can still
  // read what was sent.
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  http::ClientOptions client;
  int refreshes = 0;
};

// A command spec stores the address of this hint, so it needs to outlive the specs that use it.
constexpr PaginationHint kOffset{.Strategy = "offset", .TokenParam = "page", .LimitParam = "limit"};
constexpr std::string_view kColumns[] = {"id", "name"};

TEST_F(DryRun, GetWithoutBodyPrintsTheWholeRecordInOrder) {
  // The query parameters are declared b before a, yet the URL lists a first, because the query is
  // sorted by name.
  const ParamSpec params[] = {{.Name = "apiID", .Flag = "api-id", .In = "path", .ValueType = "string"},
                              {.Name = "b", .Flag = "b", .In = "query", .ValueType = "string"},
                              {.Name = "a", .Flag = "a", .In = "query", .ValueType = "string"}};
  const CommandSpec spec{.Method = "GET", .PathTpl = "/vorn/apis/{apiID}/tokens", .Params = params,
                         .Output = {.ListPath = "items", .DefaultColumns = kColumns, .Pagination = &kOffset}};
  OperationInputs in;
  in.Values["apiID"] = std::string("a<b>");
  in.Values["a"] = std::string("1");
  in.Values["b"] = std::string("x&y");
  auto text = dryRun(spec, in, /*all=*/true, /*wait=*/true);
  ASSERT_TRUE(text) << text.error().text();
  EXPECT_EQ(*text, R"({
  "method": "GET",
  "url": "https://gw.example.com/vorn/apis/a%3Cb%3E/tokens?a=1\u0026b=x%26y",
  "headers": {
    "Accept": "application/json",
    "Authorization": "***",
    "User-Agent": "vorn"
  },
  "body": null,
  "auth": {
    "required": true,
    "public": false
  },
  "output": {
    "list_path": "items",
    "default_columns": [
      "id",
      "name"
    ],
    "pagination": {
      "strategy": "offset",
      "token_param": "page",
      "limit_param": "limit"
    }
  }
}
)");
}

TEST_F(DryRun, JSONBodyIsDecodedWithSecretsMasked) {
  const RequestBody body{.MediaType = "application/json"};
  const CommandSpec spec{.Method = "POST", .PathTpl = "/vorn/oauth/clients/create", .RequestBody = &body,
                         .Output = {.ResponseMediaType = "application/vnd.vorn+json"}};
  OperationInputs in;
  // Masking goes by member name at any depth shown here and replaces the whole value: the array
  // under meta.password becomes one "***". Other members are decoded and sorted, and 1.0 is
  // written as 1.
  in.Body = R"({"redirect_uri":"https://app","client_secret":"s3cr3t","meta":{"n":1.0,"password":["x"]}})";
  in.BodyGiven = true;
  auto text = dryRun(spec, in);
  ASSERT_TRUE(text) << text.error().text();
  EXPECT_NE(text->find(R"(    "Accept": "application/vnd.vorn+json",)"), std::string::npos) << *text;
  EXPECT_NE(text->find(R"(    "Content-Type": "application/json",)"), std::string::npos) << *text;
  EXPECT_NE(text->find(R"(  "body": {
    "client_secret": "***",
    "meta": {
      "n": 1,
      "password": "***"
    },
    "redirect_uri": "https://app"
  },)"), std::string::npos) << *text;
  EXPECT_EQ(text->find("s3cr3t"), std::string::npos);
  EXPECT_NE(text->find(R"("response_media_type": "application/vnd.vorn+json")"), std::string::npos);
}

TEST_F(DryRun, FormAndTextBodiesAreMaskedStrings) {
  // Parameters placed in formData make up the body themselves, so this spec has no RequestBody,
  // and the form content type follows from them.
  const ParamSpec params[] = {
      {.Name = "client_id", .Flag = "client-id", .In = "formData", .ValueType = "string"},
      {.Name = "password", .Flag = "password", .In = "formData", .ValueType = "string"}};
  const CommandSpec form{.Method = "POST", .PathTpl = "/vorn/oauth/revoke", .Params = params};
  OperationInputs in;
  in.Values["client_id"] = std::string("c 1");
  in.Values["password"] = std::string("pw");
  auto text = dryRun(form, in);
  ASSERT_TRUE(text) << text.error().text();
  EXPECT_NE(text->find(R"("Content-Type": "application/x-www-form-urlencoded")"), std::string::npos) << *text;
  // Form encoding turns the space in "c 1" into +, and the password is masked by its key while
  // client_id stays readable.
  EXPECT_NE(text->find(R"("body": "client_id=c+1\u0026password=***",)"), std::string::npos) << *text;

  const RequestBody pem{.Required = true, .MediaType = "text/plain"};
  const CommandSpec cert{.Method = "POST", .PathTpl = "/vorn/certs", .RequestBody = &pem};
  OperationInputs file;
  // Plain text is not decoded, but name=value pairs in it are still masked: secret=abc becomes
  // secret=*** and the line break after it is kept.
  file.Body = "-----BEGIN-----\nsecret=abc\n";
  file.BodyGiven = true;
  text = dryRun(cert, file);
  ASSERT_TRUE(text) << text.error().text();
  EXPECT_NE(text->find(R"("body": "-----BEGIN-----\nsecret=***\n",)"), std::string::npos) << *text;
}

TEST_F(DryRun, EveryCredentialKindIsMasked) {
  struct Case {
    std::shared_ptr<const http::Authenticator> auth;
    std::string header;
  };
  // An empty header name makes the key go out as X-Api-Key. Gateway-Pass shows that masking must
  // also follow the header the authenticator uses, since a list of sensitive words would let its
  // value through.
  const Case cases[] = {
      {std::make_shared<http::BearerAuth>("t0ken"), "Authorization"},
      {std::make_shared<http::BasicAuth>("user", "pass"), "Authorization"},
      {std::make_shared<http::APIKeyAuth>("k3y", ""), "X-Api-Key"},
      {std::make_shared<http::APIKeyAuth>("k3y", "X-Vorn-Authorization"), "X-Vorn-Authorization"},
      {std::make_shared<http::APIKeyAuth>("k3y", "Gateway-Pass"), "Gateway-Pass"},  // no sensitive word at all
  };
  const CommandSpec spec{.Method = "GET", .PathTpl = "/hello"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // Replaces the bearer credential from SetUp for this round of the loop.
    client.Auth = c.auth;
    auto text = dryRun(spec, {});
    ASSERT_TRUE(text) << text.error().text();
    EXPECT_NE(text->find("\"" + c.header + "\": \"***\""), std::string::npos) << *text;
    EXPECT_EQ(text->find("t0ken"), std::string::npos);
    EXPECT_EQ(text->find("k3y"), std::string::npos);
    EXPECT_EQ(text->find("dXNlcjpwYXNz"), std::string::npos);  // user:pass in base64
  }
}

TEST_F(DryRun, AuthRecordFollowsTheSecurityHint) {
  const std::string_view scopes[] = {"apis:read", "apis:write"};
  const SecurityHint publicHint{.Public = true};
  const SecurityHint scoped{.Public = false, .Scopes = scopes};
  struct Case {
    const SecurityHint* hint;
    std::string auth;
  };
  // No hint at all means that credentials are required, the same as a hint that is not public. The
  // scopes member is left out unless the hint lists some.
  const Case cases[] = {
      {nullptr, "\"auth\": {\n    \"required\": true,\n    \"public\": false\n  },"},
      {&publicHint, "\"auth\": {\n    \"required\": false,\n    \"public\": true\n  },"},
      {&scoped,
       "\"auth\": {\n    \"required\": true,\n    \"public\": false,\n    \"scopes\": [\n      \"apis:read\",\n"
       "      \"apis:write\"\n    ]\n  },"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.auth);
    const CommandSpec spec{.Method = "GET", .PathTpl = "/hello", .Security = c.hint};
    auto text = dryRun(spec, {});
    ASSERT_TRUE(text) << text.error().text();
    EXPECT_NE(text->find(c.auth), std::string::npos) << *text;
    // A spec without output settings still prints the output member, as an empty object.
    EXPECT_NE(text->find("\"output\": {}\n"), std::string::npos) << *text;
  }
}

TEST_F(DryRun, FailsWhereTheRealCallWouldFailBeforeSending) {
  // No value is given for this required parameter, so the dry run stops with an error and yields
  // no record.
  const ParamSpec params[] = {{.Name = "keyID", .Flag = "key-id", .In = "query", .ValueType = "string", .Required = true}};
  const CommandSpec spec{.Method = "GET", .PathTpl = "/vorn/keys", .Params = params};
  auto text = dryRun(spec, {});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().text(), R"(required param "keyID" missing)");

  // The options are built by hand because the fixture's helper has a fixed host. A host of one
  // blank counts as empty.
  OperationOptions options{.Spec = {.Method = "GET", .PathTpl = "/hello"}, .Host = " ", .Client = client, .DryRun = true};
  auto result = InvokeOperation(Context::background(), {}, options);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "empty hostname");
}

TEST_F(DryRun, BodyHelpers) {
  // An absent body and an empty one both give null, so the record does not tell them apart.
  EXPECT_TRUE(redactedDryRunBody("application/json", std::nullopt).IsNull());
  EXPECT_TRUE(redactedDryRunBody("application/json", std::string()).IsNull());
  // A JSON content type with parameters still decodes; a structured suffix does not.
  EXPECT_TRUE(redactedDryRunBody("application/json; charset=utf-8", std::string(R"({"a":1})")).IsObject());
  EXPECT_TRUE(redactedDryRunBody("application/problem+json", std::string(R"({"a":1})")).IsString());
  // Text that does not parse falls back to a string, so a malformed body does not fail the dry
  // run.
  EXPECT_TRUE(redactedDryRunBody("application/json", std::string("{not json")).IsString());

  http::Header headers;
  headers.add("Accept", "a");
  headers.add("Accept", "b");
  headers.set("Cookie", "c=1");
  headers.set("X-Custom", "v");
  // Repeated values are joined with a comma and a space. Cookie is masked without being listed,
  // while X-Custom is masked because the caller names it as a credential header.
  EXPECT_EQ(redactedDryRunHeaders(headers, {"X-Custom"}),
            (std::map<std::string, std::string>{{"Accept", "a, b"}, {"Cookie", "***"}, {"X-Custom", "***"}}));
}

}  // namespace
}  // namespace ferno::runtime
