// Masking rules, media types, body dumps and the compact duration form.
#include <sstream>
#include <gtest/gtest.h>

#include "http/redact.h"
#include "support/out_stream.h"
#include "support/text.h"
#include "tests/testkit/small_stack.h"

namespace ferno::http {
namespace {

TEST(SensitiveNames, Rule) {
  for (const char* name : {"Cookie", "set-cookie", "AUTHORIZATION", "Proxy-Authorization", "x-api-key", "api_key",
                           "keyID", "access_token", "client_secret", "Password", "db_credentials", "monkey"})
    EXPECT_TRUE(isSensitiveDebugName(name)) << name;
  for (const char* name : {"Accept", "username", "value", "x-request-id", "cookies-count", "auth", "pass"})
    EXPECT_FALSE(isSensitiveDebugName(name)) << name;
  EXPECT_TRUE(isSensitiveHeaderName("X-Tenant-Auth", {"X-Tenant-Auth"}));
  EXPECT_TRUE(isSensitiveHeaderName("x-tenant-auth", {"X-Tenant-Auth"}));
  EXPECT_FALSE(isSensitiveHeaderName("X-Tenant", {"X-Tenant-Auth"}));
  EXPECT_EQ(debugHeaderValue("Accept", {"a", "b"}, {}), "a, b");
  EXPECT_EQ(debugHeaderValue("Authorization", {"Bearer x"}, {}), "***");
}

TEST(TextContent, MediaTypes) {
  struct Case {
    const char* contentType;
    bool text;
  };
  const Case cases[] = {
      {"", false},
      {"application/json", true},
      {"Application/JSON; charset=utf-8", true},
      {"application/json; charset", true},  // malformed parameters do not matter
      {"text/plain", true},
      {"text/csv;header=present", true},
      {"application/xml", true},
      {"application/x-www-form-urlencoded", true},
      {"application/problem+json", false},
      {"image/png", false},
      {"application/octet-stream", false},
      {"/json", false},
      {"text/", false},
      {"text/plain extra", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isTextContent(c.contentType), c.text) << c.contentType;
}

TEST(EnvContainers, Names) {
  for (const char* n : {"env", "ENV", "env_vars", "envVars", "environment-variables", "Environment_Variables"})
    EXPECT_TRUE(isDebugEnvVarContainer(n)) << n;
  for (const char* n : {"environment", "vars", "envs", "env_var"}) EXPECT_FALSE(isDebugEnvVarContainer(n)) << n;
}

TEST(RedactBody, JSONMembersMaskedSortedAndCompact) {
  struct Case {
    std::string contentType, in, want;
  };
  const Case cases[] = {
      {"application/json", R"({"username": "ann", "password": "pw", "n": 1.0})",
       R"({"n":1,"password":"***","username":"ann"})"},
      // Whole objects and arrays under a sensitive name are masked.
      {"application/json", R"({"b": {"client_secret": {"x": 1}}, "a": [{"tokens": [1, 2]}, "<&>"]})",
       R"({"a":[{"tokens":"***"},"\u003c\u0026\u003e"],"b":{"client_secret":"***"}})"},
      // Environment pairs keep their names and lose their values.
      {"application/json",
       R"({"envVars": [{"key": "DB_HOST", "value": "db1"}, {"key": "X", "value": "y", "VALUE": "z", "note": "n"}]})",
       R"({"envVars":[{"key":"DB_HOST","value":"***"},{"VALUE":"***","key":"X","note":"n","value":"***"}]})"},
      // Both exact members are needed for a pair.
      {"application/json", R"({"env": [{"key": "A", "Value": "b"}]})", R"({"env":[{"Value":"b","key":"***"}]})"},
      // Outside a container "key" is a sensitive name like any other.
      {"application/json", R"({"items": [{"key": "DB_HOST", "value": "db1"}]})",
       R"({"items":[{"key":"***","value":"db1"}]})"},
      // Nothing sensitive: spacing and order are kept.
      {"application/json", "{\"b\": 1,  \"a\": [1, 2]}", "{\"b\": 1,  \"a\": [1, 2]}"},
      // A JSON object or array is walked whatever media type it was sent as.
      {"application/problem+json", R"({"password": "pw"})", R"({"password":"***"})"},
      {"text/plain", R"({"user": "ann", "client_secret": "canary-9f2"})", R"({"client_secret":"***","user":"ann"})"},
      {"text/plain; charset=utf-8", R"([{"refresh_token": "canary-9f2"}])", R"([{"refresh_token":"***"}])"},
      {"", R"( {"api_key": "canary-9f2"})", R"({"api_key":"***"})"},
      {"application/x-www-form-urlencoded", "username=ann&password=s3cret&token=", "username=ann&password=***&token="},
      {"text/plain", "a=1\nAPI_KEY = abc;x=2\r\nsecret=", "a=1\nAPI_KEY =***;x=2\r\nsecret="},
      // Undecodable JSON falls back to text masking, which still finds quoted pairs.
      {"application/json", "{\"password\": \"pw\", ", "{\"password\": \"***\", "},
      {"application/json", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(redactDebugBody(c.contentType, c.in), c.want) << c.in;
}

TEST(RedactURL, PasswordsAndSecretQueryValues) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://u:canary-9f2@h:8080/x?a=1", "http://u:***@h:8080/x?a=1"},
      {"https://u:canary-9f2@h", "https://u:***@h"},
      {"https://user@h/p", "https://user@h/p"},  // a user name alone is no secret
      {"https://u:@h/p", "https://u:@h/p"},
      {"https://h/cb?state=s1&access_token=canary-9f2&x=2#frag", "https://h/cb?state=s1&access_token=***&x=2#frag"},
      {"/next?page=2;api_key=canary-9f2", "/next?page=2;api_key=***"},
      {"/next?access%5Ftoken=canary-9f2", "/next?access%5Ftoken=***"},
      {"/x?token=&keyless", "/x?token=&keyless"},
      {"https://a:canary-9f2@h/?client_secret=canary-9f2", "https://a:***@h/?client_secret=***"},
      // URLs inside a text: a Link header, a message.
      {"<https://h/p?page_token=canary-9f2>; rel=\"next\"", "<https://h/p?page_token=***>; rel=\"next\""},
      {"see http://u:canary-9f2@h/x?password=canary-9f2 now", "see http://u:***@h/x?password=*** now"},
      {"no url here", "no url here"},
      {"https://h/p", "https://h/p"},
  };
  for (const auto& [in, want] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(redactURL(in), want);
  }
}

// Host names as stored: https:// is left out of them, and the password is still hidden.
TEST(RedactHost, WithAndWithoutScheme) {
  const std::pair<std::string, std::string> cases[] = {
      {"u:canary-9f2@gw.test", "u:***@gw.test"},
      {"u:canary-9f2@gw.test:8443/base", "u:***@gw.test:8443/base"},
      {"http://u:canary-9f2@127.0.0.1:9", "http://u:***@127.0.0.1:9"},
      {"gw.test", "gw.test"},
      {"user@gw.test", "user@gw.test"},
      {"http://127.0.0.1:9", "http://127.0.0.1:9"},
  };
  for (const auto& [in, want] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(redactHost(in), want);
  }
  EXPECT_EQ(redactHosts({"a.test", "u:canary-9f2@b.test"}), (std::vector<std::string>{"a.test", "u:***@b.test"}));
}

TEST(RedactText, ReplacesEveryOccurrenceOfTheField) {
  EXPECT_EQ(redactDebugText("password=a&x=password=a"), "password=***&x=password=***");
  EXPECT_EQ(redactDebugText("no fields here"), "no fields here");
}

TEST(RedactText, MasksQuotedPairsOfTextThatIsNotOneJSONDocument) {
  const std::pair<std::string, std::string> cases[] = {
      // JSON lines, a broken document, an unterminated secret, escapes inside strings.
      {"{\"token\":\"c1\"}\n{\"token\": \"c2\"}", "{\"token\":\"***\"}\n{\"token\": \"***\"}"},
      {"{\"password\" : \"c\\\"1\", \"id\": 2,", "{\"password\" : \"***\", \"id\": 2,"},
      {"{\"client_secret\":\"cut sho", "{\"client_secret\":\"***"},
      {"{\"note\":\"\\\"token\\\": \\\"x\", \"name\":\"ok\"", "{\"note\":\"\\\"token\\\": \\\"x\", \"name\":\"ok\""},
      {"{\"api_key\": 12, \"pin\": 7}\n{\"secret\":true}", "{\"api_key\": ***, \"pin\": 7}\n{\"secret\":***}"},
  };
  for (const auto& [in, want] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(redactDebugText(in), want);
    EXPECT_EQ(redactDebugBody("application/json", in), want);
  }
}

TEST(Dump, AnnouncesCounts) {
  ferno::StringOutStream small, big, none;
  dumpBody(small, ">", "abc", 1024);
  EXPECT_EQ(small.str(), "> [body 3 bytes]\nabc\n");
  std::string body(4097, 'x');
  dumpBody(big, "<", body, 4096);
  EXPECT_EQ(big.str(), "< [body at least 4097 bytes, showing first 4096]\n" + std::string(4096, 'x') + "\n");
  dumpBody(none, "<", "", 4096);
  EXPECT_EQ(none.str(), "");
  EXPECT_EQ(peekBody(std::string(5000, 'y'), 4096).size(), 4097u);
  EXPECT_EQ(peekBody("short", 4096), "short");
}

TEST(Durations, CompactForm) {
  using namespace std::chrono;
  struct Case {
    nanoseconds d;
    const char* want;
  };
  const Case cases[] = {
      {nanoseconds(0), "0s"},
      {nanoseconds(999), "999ns"},
      {nanoseconds(1500), "1.5\xC2\xB5s"},
      {nanoseconds(153'247'000), "153.247ms"},
      {milliseconds(1500), "1.5s"},
      {seconds(4), "4s"},
      {seconds(120), "2m0s"},
      {milliseconds(123'500), "2m3.5s"},
      {hours(1), "1h0m0s"},
      {seconds(-2), "-2s"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDuration(c.d), c.want);
}

// Bodies nested as deep as decoding allows are masked on a small stack, down to their innermost
// member, environment pairs included.
TEST(RedactDebugBody, DeepBodiesMaskedOnASmallStack) {
  auto deep = [](std::size_t depth, const std::string& innermost) {
    std::string text;
    for (std::size_t i = 1; i < depth; ++i) text += i % 2 ? "{\"a\":" : "[";
    text += innermost;
    for (std::size_t i = depth - 1; i >= 1; --i) text += i % 2 ? "}" : "]";
    return text;
  };
  const struct {
    std::string in, want;
  } cases[] = {
      {deep(10000, R"({"b":1,"token":"s3cret"})"), deep(10000, R"({"b":1,"token":"***"})")},
      {deep(9997, R"({"env":[{"key":"K","value":"s3cret"}]})"), deep(9997, R"({"env":[{"key":"K","value":"***"}]})")},
      {deep(10000, "{}"), deep(10000, "{}")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want.substr(c.want.size() / 2 - 20, 60));
    testkit::runOnSmallStack([&] { EXPECT_EQ(redactDebugBody("application/json", c.in), c.want); });
  }
}

// Bodies built from --set paths nest deeper than any decoded answer: the walk still needs no deeper
// stack.
TEST(RedactDebugJSONAt, ValuesDeeperThanDecodingAllowsOnASmallStack) {
  constexpr int kDepth = 40000;
  rapidjson::Document doc;
  auto& allocator = doc.GetAllocator();
  rapidjson::Value v(rapidjson::kObjectType);
  v.AddMember("password", "s3cret", allocator);
  for (int i = 1; i < kDepth; ++i) {
    rapidjson::Value outer(rapidjson::kObjectType);
    outer.AddMember("a", v, allocator);  // moves
    v = outer;
  }
  testkit::runOnSmallStack([&] {
    std::vector<std::string> path;
    EXPECT_TRUE(redactDebugJSONAt(v, path));
    EXPECT_TRUE(path.empty());
  });
  const rapidjson::Value* inner = &v;
  for (int i = 1; i < kDepth; ++i) inner = &(*inner)["a"];
  EXPECT_STREQ((*inner)["password"].GetString(), "***");
}

}  // namespace
}  // namespace ferno::http
