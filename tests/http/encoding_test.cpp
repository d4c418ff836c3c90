// Base URLs, body encoding, request building, credentials and the HTTPError text.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "http/authenticator.h"
#include "http/body_encoding.h"
#include "http/client.h"
#include "http/http_error.h"
#include "http/url.h"

namespace ferno::http {
namespace {

TEST(BaseURL, NormalisesHosts) {
  struct Case {
    std::string host, want;
  };
  const Case cases[] = {
      {"  gw.example.test///  ", "https://gw.example.test"},
      {"http://localhost:8080//", "http://localhost:8080"},
      {"https://gw.example.test/", "https://gw.example.test"},
      {"HTTPS://gw.example.test", "https://HTTPS://gw.example.test"},
      {"gw.example.test:8443", "https://gw.example.test:8443"},
  };
  for (const auto& c : cases) {
    auto got = BaseURL(c.host);
    ASSERT_TRUE(got) << c.host;
    EXPECT_EQ(*got, c.want) << c.host;
  }
}

// Loopback hosts are asked for answers as they are; compression pays only across a network.
TEST(LoopbackHost, ByHostOfTheURL) {
  struct Case {
    const char* url;
    bool loopback;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/x", true},   {"http://127.9.8.7/", true},        {"http://LOCALHOST:1/", true},
      {"http://api.localhost/", true},     {"http://[::1]:9000/", true},       {"https://gw.example.test/", false},
      {"http://10.0.0.1/", false},         {"http://128.0.0.1/", false},       {"http://localhost.example/", false},
      {"http://[::2]/", false},            {"http://127.0.0.1.example/", false},
  };
  for (const auto& c : cases) {
    auto parts = splitURL(c.url);
    ASSERT_TRUE(parts) << c.url;
    EXPECT_EQ(isLoopbackHost(parts->host), c.loopback) << c.url;
  }
}

TEST(BaseURL, BlankHostFails) {
  for (const char* host : {"", "   ", "\t\n"}) {
    auto got = BaseURL(host);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), "empty hostname");
  }
}

TEST(EncodeRequestBody, ByKind) {
  auto none = encodeRequestBody(std::monostate{});
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->bytes);
  EXPECT_EQ(none->contentType, "");

  auto raw = encodeRequestBody(RawBody{"{\"b\": 1, \"a\": 2}"});
  ASSERT_TRUE(raw);
  EXPECT_EQ(*raw->bytes, "{\"b\": 1, \"a\": 2}");
  EXPECT_EQ(raw->contentType, "application/json");

  FormValues form{{"username", {"ann lee"}}, {"b&c", {"x=y", "2"}}, {"A", {"é~"}}};
  auto encoded = encodeRequestBody(form);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(*encoded->bytes, "A=%C3%A9~&b%26c=x%3Dy&b%26c=2&username=ann+lee");
  EXPECT_EQ(encoded->contentType, "application/x-www-form-urlencoded");
}

TEST(EncodeRequestBody, JSONValueIsCompactSortedAndEscaped) {
  rapidjson::Document d;
  d.Parse<rapidjson::kParseFullPrecisionFlag>(
      R"({"zeta": [1, 2.5, 1e21, 0.0000001], "alpha": "<a&b>", "mid": {"y": true, "x": null}, "big": 9007199254740993})");
  ASSERT_FALSE(d.HasParseError());
  auto encoded = encodeRequestBody(JSONBody(std::move(d)));
  ASSERT_TRUE(encoded);
  EXPECT_EQ(*encoded->bytes,
            R"({"alpha":"\u003ca\u0026b\u003e","big":9007199254740993,"mid":{"x":null,"y":true},"zeta":[1,2.5,1e+21,1e-7]})");
  EXPECT_EQ(encoded->contentType, "application/json");
}

TEST(EncodeRequestBody, UnwritableNumberFails) {
  rapidjson::Document d(rapidjson::kObjectType);
  d.AddMember("x", rapidjson::Value(std::numeric_limits<double>::quiet_NaN()), d.GetAllocator());
  auto encoded = encodeRequestBody(JSONBody(std::move(d)));
  ASSERT_FALSE(encoded);
  EXPECT_TRUE(encoded.error().text().starts_with("marshal request body: ")) << encoded.error().text();
}

TEST(NewRequest, StandardHeadersThenExtraHeadersOverride) {
  ClientOptions opts;
  opts.Auth = std::make_shared<BearerAuth>("tok");
  opts.UserAgent = "vorn";
  auto plain = newRequest(Context::background(), "POST", "https://h.test/x?a=1", std::string("{}"),
                          "application/json", opts);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->header.get("Authorization"), "Bearer tok");
  EXPECT_EQ(plain->header.get("Accept"), "application/json");
  EXPECT_EQ(plain->header.get("User-Agent"), "vorn");
  EXPECT_EQ(plain->header.get("Content-Type"), "application/json");
  EXPECT_EQ(*plain->body, "{}");

  opts.Accept = "text/csv";
  opts.Headers = {{"accept", "application/xml"},
                  {"authorization", "Other x"},
                  {"content-type", "application/merge-patch+json"},
                  {"user-agent", "custom"},
                  {"x-request-id", "r1"}};
  auto over = newRequest(Context::background(), "POST", "https://h.test/x", std::string("{}"), "application/json", opts);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->header.get("Accept"), "application/xml");
  EXPECT_EQ(over->header.get("Authorization"), "Other x");
  EXPECT_EQ(over->header.get("Content-Type"), "application/merge-patch+json");
  EXPECT_EQ(over->header.get("User-Agent"), "custom");
  std::vector<std::string> names;
  for (const auto& [name, values] : over->header) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Accept", "Authorization", "Content-Type", "User-Agent", "X-Request-Id"}));
}

TEST(NewRequest, NoBodyNoContentTypeNoUserAgent) {
  auto req = newRequest(Context::background(), "GET", "https://h.test/x", std::nullopt, "", ClientOptions{});
  ASSERT_TRUE(req);
  EXPECT_FALSE(req->body);
  EXPECT_FALSE(req->header.has("Content-Type"));
  EXPECT_FALSE(req->header.has("User-Agent"));
  EXPECT_FALSE(req->header.has("Authorization"));
}

TEST(NewRequest, InvalidMethodOrURLFails) {
  EXPECT_FALSE(newRequest(Context::background(), "BAD METHOD", "https://h.test/", std::nullopt, "", {}));
  EXPECT_FALSE(newRequest(Context::background(), "GET", "https://bad host/", std::nullopt, "", {}));
}

struct FailingAuth final : Authenticator {
  Status Apply(Request&) const override { return fail("no keyring"); }
  std::vector<std::string> credentialHeaders() const override { return {}; }
};

TEST(ResolveRequest, ErrorsInOrder) {
  ClientOptions opts;
  auto blank = resolveRequest(Context::background(), " ", "GET", "/x", std::monostate{}, opts);
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().text(), "empty hostname");

  opts.Auth = std::make_shared<FailingAuth>();
  auto failed = resolveRequest(Context::background(), "h.test", "GET", "/x", std::monostate{}, opts);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "apply auth: no keyring");

  opts.Auth = nullptr;
  auto ok = resolveRequest(Context::background(), "h.test/", "PUT", "/x?q=1", RawBody{"[]"}, opts);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->request.url, "https://h.test/x?q=1");
  EXPECT_EQ(ok->contentType, "application/json");
  EXPECT_EQ(*ok->body, "[]");
}

TEST(Authenticators, ApplyCredentials) {
  struct Case {
    std::shared_ptr<Authenticator> auth;
    std::string header, value;  // header "" means nothing is added
  };
  const Case cases[] = {
      {std::make_shared<BearerAuth>("abc"), "Authorization", "Bearer abc"},
      {std::make_shared<BearerAuth>(""), "", ""},
      {std::make_shared<APIKeyAuth>("k1", "x-custom-key"), "X-Custom-Key", "k1"},
      {std::make_shared<APIKeyAuth>("k1", ""), "X-Api-Key", "k1"},
      {std::make_shared<APIKeyAuth>("", "X-Key"), "", ""},
      {std::make_shared<BasicAuth>("Aladdin", "open sesame"), "Authorization", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      {std::make_shared<BasicAuth>("ab", ""), "Authorization", "Basic YWI6"},
      {std::make_shared<BasicAuth>("", "pw"), "", ""},
  };
  for (const auto& c : cases) {
    Request req;
    req.header.set("Authorization", "old");
    ASSERT_TRUE(c.auth->Apply(req));
    if (c.header.empty()) {
      EXPECT_EQ(req.header.get("Authorization"), "old");
      EXPECT_EQ(req.header.entries().size(), 1u);
    } else {
      EXPECT_EQ(req.header.get(c.header), c.value);
      ASSERT_TRUE(req.header.values(c.header));
      EXPECT_EQ(req.header.values(c.header)->size(), 1u);
    }
  }
  EXPECT_EQ(APIKeyAuth("k", "x-custom-key").credentialHeaders(), std::vector<std::string>{"X-Custom-Key"});
}

TEST(HTTPErrorText, CutsTrimsAndFormats) {
  struct Case {
    std::string body, wantTail;
  };
  const Case cases[] = {
      {std::string(300, 'x'), std::string(200, 'x') + "\xE2\x80\xA6"},
      {std::string(200, 'y'), std::string(200, 'y')},
      {"  \n\t ", ""},
      {"\n{\"error\":\"nope\"}\n", "{\"error\":\"nope\"}"},
      // A secret the server repeats is masked before the cut, however far into the body it is.
      {R"({"error":"invalid_grant","refresh_token":"canary-9f2"})", R"({"error":"invalid_grant","refresh_token":"***"})"},
      {R"({"refresh_token":"canary-9f2","pad":")" + std::string(300, 'p') + R"("})",
       R"({"pad":")" + std::string(192, 'p') + "\xE2\x80\xA6"},
      {"grant=refresh&client_secret=canary-9f2", "grant=refresh&client_secret=***"},
  };
  for (const auto& c : cases) {
    HTTPError e{"GET", "https://h.test/x?a=1", 503, c.body};
    EXPECT_EQ(e.message(), "GET https://h.test/x?a=1: HTTP 503: " + c.wantTail);
  }
  Error err = wrap(makeHTTPError(HTTPError{"POST", "https://h.test/", 404, "gone"}), "call");
  const auto* found = find<HTTPError>(err);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Status, 404);
  EXPECT_EQ(found->Body, "gone");
  EXPECT_EQ(err.text(), "call: POST https://h.test/: HTTP 404: gone");
}

TEST(HeaderNames, Canonical) {
  EXPECT_EQ(canonicalHeaderKey("x-api-key"), "X-Api-Key");
  EXPECT_EQ(canonicalHeaderKey("CONTENT-TYPE"), "Content-Type");
  EXPECT_EQ(canonicalHeaderKey("www-authenticate"), "Www-Authenticate");
  EXPECT_EQ(canonicalHeaderKey("bad name"), "bad name");
  Header h;
  h.add("set-cookie", "a");
  h.add("Set-Cookie", "b");
  EXPECT_EQ(*h.values("SET-COOKIE"), (std::vector<std::string>{"a", "b"}));
  h.set("set-cookie", "c");
  EXPECT_EQ(h.get("Set-Cookie"), "c");
  h.del("SET-cookie");
  EXPECT_TRUE(h.empty());
}

}  // namespace
}  // namespace ferno::http
