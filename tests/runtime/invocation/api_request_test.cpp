/*
 * Checks how a request argument, key=value params and header options become the path and headers
 * of a raw API call. apiRequestPath turns a base URL, an argument and parsed params into a path
 * relative to that base, or an error. Credential names are refused twice: in parseAPIHeader while
 * parsing, and in refuseCredentialHeaders on headers already parsed. The tests share nothing but
 * kCredential, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/api_request.h"

namespace ferno::runtime {
namespace {

// Matching ignores case: "authorization" below is refused and reported as "Authorization".
const std::vector<std::string> kCredential = {"Authorization", "X-Api-Key"};

TEST(APIRequestPath, PathsAndURLsOfTheSameOrigin) {
  struct Case {
    const char* base;
    const char* arg;
    const char* want;
  };
  const Case cases[] = {
      {"https://gw.test", "/vorn/apis", "/vorn/apis"},
      {"https://gw.test", "vorn/apis?x=1", "/vorn/apis?x=1"},
      {"https://gw.test", "https://GW.test:443/vorn/apis?x=1", "/vorn/apis?x=1"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080", "/"},
      {"https://gw.test/admin", "https://gw.test/admin/vorn/apis", "/vorn/apis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    auto path = apiRequestPath(c.base, c.arg, {});
    ASSERT_TRUE(path) << path.error().text();
    EXPECT_EQ(*path, c.want);
  }
}

TEST(APIRequestPath, AnotherOriginIsRefused) {
  // Each URL differs from the base in host, scheme or port; one differing part is enough for
  // refusal.
  const char* others[] = {"https://evil.test/vorn/apis", "http://gw.test/vorn/apis", "https://gw.test:8443/x",
                          "ftp://gw.test/x"};
  for (const char* url : others) {
    SCOPED_TRACE(url);
    auto path = apiRequestPath("https://gw.test", url, {});
    ASSERT_FALSE(path);
    EXPECT_NE(path.error().text().find("is not on the resolved host https://gw.test:443"), std::string::npos)
        << path.error().text();
  }
  // The base path is matched by whole segments: /administrator begins with the text /admin but is
  // not below it.
  auto outside = apiRequestPath("https://gw.test/admin", "https://gw.test/administrator", {});
  ASSERT_FALSE(outside);
  EXPECT_NE(outside.error().text().find("is not under"), std::string::npos) << outside.error().text();
}

TEST(APIRequestPath, ParamsAreEscapedAndJoinTheOwnQuery) {
  auto params = parseAPIParams({"q=a b&c", "tag=x", "tag=y", "empty="});
  ASSERT_TRUE(params);
  auto plain = apiRequestPath("https://gw.test", "/k", *params);
  ASSERT_TRUE(plain);
  // Keys come out sorted, while the repeated tag keeps its given order, x then y. The & inside the
  // value becomes %26, otherwise it would start a new parameter.
  EXPECT_EQ(*plain, "/k?empty=&q=a+b%26c&tag=x&tag=y");
  auto joined = apiRequestPath("https://gw.test", "/k?page=2", *params);
  ASSERT_TRUE(joined);
  // The query already in the argument stays in front, outside the sorting: page=2 comes before
  // empty.
  EXPECT_EQ(*joined, "/k?page=2&empty=&q=a+b%26c&tag=x&tag=y");

  for (const char* bad : {"novalue", "=x"}) {
    SCOPED_TRACE(bad);
    auto refused = parseAPIParams({bad});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().text().find("expected key=value"), std::string::npos);
  }
}

TEST(APIHeader, SplitsAtTheFirstColon) {
  auto header = parseAPIHeader("X-Request-Id:  a:b ", kCredential);
  ASSERT_TRUE(header) << header.error().text();
  EXPECT_EQ(header->name, "X-Request-Id");
  EXPECT_EQ(header->value, "a:b");
}

TEST(APIHeader, RefusalsNeverShowTheValue) {
  struct Case {
    const char* text;
    const char* message;
  };
  // "s3cret\r" has no colon, so the text cannot be split into name and value, and the message
  // repeats none of it.
  const Case cases[] = {
      {"X-A: s3cret\r\nX-B: 1", "-H X-A: CR and LF are not allowed in a header"},
      {"X-A: s3cret\n", "-H X-A: CR and LF are not allowed in a header"},
      {"s3cret\r", "-H: CR and LF are not allowed in a header"},
      {"authorization: Bearer s3cret", "-H Authorization: the credential header cannot be overridden"},
      {"x-api-key: s3cret", "-H X-Api-Key: the credential header cannot be overridden"},
      {"Host: other.test", "-H Host: this header is written from the request itself"},
      {"Bad Name: 1", "-H: \"Bad Name\" is not a header name"},
      {"no colon", "expected 'Name: value'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto header = parseAPIHeader(c.text, kCredential);
    ASSERT_FALSE(header);
    EXPECT_NE(header.error().text().find(c.message), std::string::npos) << header.error().text();
    EXPECT_EQ(header.error().text().find("s3cret"), std::string::npos) << header.error().text();
  }
}

TEST(APIHeader, TheStoredCredentialsOwnHeaderIsRefusedToo) {
  const std::vector<APIHeader> headers = {{"X-Custom-Key", "k"}};
  EXPECT_TRUE(refuseCredentialHeaders(headers, {"Authorization"}));
  auto refused = refuseCredentialHeaders(headers, {"x-custom-key"});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().text().find("-H X-Custom-Key: the credential header"), std::string::npos);
}

}  // namespace
}  // namespace ferno::runtime
