#include <gtest/gtest.h>

#include <string>

#include "http/uri_reference.h"

namespace ferno::http {
namespace {

struct Case {
  const char* reference;
  const char* target;
};

// The examples of RFC 3986, section 5.4, against its base URI.
TEST(ResolveURIReference, ExamplesOfTheStandard) {
  const Case cases[] = {
      // normal
      {"g:h", "g:h"}, {"g", "http://a/b/c/g"}, {"./g", "http://a/b/c/g"}, {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"}, {"//g", "http://g"}, {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"}, {"g#s", "http://a/b/c/g#s"}, {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"}, {"g;x", "http://a/b/c/g;x"}, {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"}, {"./", "http://a/b/c/"}, {"..", "http://a/b/"},
      {"../", "http://a/b/"}, {"../g", "http://a/b/g"}, {"../..", "http://a/"}, {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // abnormal
      {"../../../g", "http://a/g"}, {"../../../../g", "http://a/g"}, {"/./g", "http://a/g"}, {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"}, {"g..", "http://a/b/c/g.."}, {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"}, {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"}, {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"}, {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"}, {"g#s/../x", "http://a/b/c/g#s/../x"}, {"http:g", "http:g"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(resolveURIReference("http://a/b/c/d;p?q", c.reference), c.target);
  }
}

// References that would move to another host or port if they were glued onto the base's text stay
// paths below the base's folder; only a network-path or absolute reference names another authority.
TEST(ResolveURIReference, HostileReferencesStayOnTheBaseAuthority) {
  const Case cases[] = {
      {"@[::1]:9000/p", "http://127.0.0.1:9000/vorn/@[::1]:9000/p"},
      {":9000@127.0.0.1:9001/p", "http://127.0.0.1:9000/vorn/:9000@127.0.0.1:9001/p"},
      {"1/p", "http://127.0.0.1:9000/vorn/1/p"},
      {"../../../../p", "http://127.0.0.1:9000/p"},
      {"a b:c/d", "http://127.0.0.1:9000/vorn/a b:c/d"},
      {"//evil@127.0.0.1:9001/p", "http://evil@127.0.0.1:9001/p"},
      {"HTTP://other:1/p", "HTTP://other:1/p"},
      {"tasks/t1?x=1", "http://127.0.0.1:9000/vorn/tasks/t1?x=1"},
      {"/vorn/tasks/t1", "http://127.0.0.1:9000/vorn/tasks/t1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(resolveURIReference("http://127.0.0.1:9000/vorn/keys", c.reference), c.target);
  }
}

TEST(ResolveURIReference, BaseWithoutPath) {
  EXPECT_EQ(resolveURIReference("https://gw.example.com", "t/1"), "https://gw.example.com/t/1");
  EXPECT_EQ(resolveURIReference("https://gw.example.com", "?x"), "https://gw.example.com?x");
  EXPECT_EQ(resolveURIReference("https://gw.example.com#f", ""), "https://gw.example.com");
}

TEST(ParseURIReference, ComponentsAbsentOrEmpty) {
  URIReference r = parseURIReference("http://a/b?#");
  EXPECT_EQ(r.scheme, "http");
  EXPECT_EQ(r.authority, "a");
  EXPECT_EQ(r.path, "/b");
  EXPECT_EQ(r.query, "");
  EXPECT_EQ(r.fragment, "");
  URIReference rel = parseURIReference("1:x/p");  // not a scheme name
  EXPECT_FALSE(rel.scheme.has_value());
  EXPECT_EQ(rel.path, "1:x/p");
  EXPECT_EQ(recomposeURI(r), "http://a/b?#");
}

TEST(RemoveDotSegments, Table) {
  const Case cases[] = {{"/a/b/c/./../../g", "/a/g"}, {"mid/content=5/../6", "mid/6"}, {"/..", "/"},
                        {"..", ""}, {"/a/..", "/"}, {"a/./b/", "a/b/"}, {"", ""}, {"//x/../y", "//y"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(removeDotSegments(c.reference), c.target);
  }
}

}  // namespace
}  // namespace ferno::http
