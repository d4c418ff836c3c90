// GitHub bundles against a local server standing in for the API and the raw-file service.
#include <gtest/gtest.h>

#include "mivo/github_bundle.h"
#include "mivo_fixture.h"
#include "tests/testkit/test_server.h"

namespace mivo {
namespace {

using ferno::testkit::Request;
using ferno::testkit::Reply;
using ferno::testkit::TestServer;

// Runs resolveSkillBundle and its helpers against a local server that plays both GitHub services.
// The fixture points the two base URL variables at that server, and serve installs the answers for
// one repository, so it must run before the bundle is resolved. A fetch goes from ref to commit,
// from commit to tree, and then to one raw request per file. The remaining tests cover error
// texts, a redirect, path escaping and base URLs.
Reply reply(int status, std::string body, std::string type = "application/json",
            ferno::testkit::Headers headers = {}) {
  return Reply{status, std::move(body), std::move(type), std::move(headers)};
}

class GitHubBundle : public ::testing::Test {
 protected:
  TestServer server;
  ferno::testkit::ScopedEnv env;

  void SetUp() override {
    // The two extra slashes must be trimmed, since the routes in serve expect a single slash after
    // /api.
    env.set("MIVO_GITHUB_API_BASE_URL", server.url() + "/api//");
    env.set("MIVO_GITHUB_RAW_BASE_URL", server.url() + "/raw");
    // A proxy set in the environment could take the requests away from the local server.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) env.unset(v);
  }

  void serve(const std::string& tree) {
    // The tree is captured by value because the handler runs after serve has returned.
    server.handle([tree](const Request& r) -> Reply {
      // The ref v1/2 has to arrive as one path segment, so its slash is escaped as %2F; the
      // semicolon of r;x becomes %3B.
      if (r.path == "/api/repos/o/r%3Bx/commits/v1%2F2")
        return reply(200, R"({"sha":"c0ffee","commit":{"tree":{"sha":"t1"}}})");
      if (r.path == "/api/repos/o/r%3Bx/git/trees/t1?recursive=1") return reply(200, tree);
      // Raw files are asked for under the resolved commit and not under the ref, so all files come
      // from one state of the repository.
      if (r.path == "/raw/o/r%3Bx/c0ffee/skills/demo/SKILL.md")
        return reply(200, "---\nname: demo\ndescription: d\n---\n", "text/plain");
      if (r.path == "/raw/o/r%3Bx/c0ffee/skills/demo/bin/a%20b.sh") return reply(200, "run", "text/plain");
      if (r.path == "/moved") return reply(302, "", "text/plain", {{"Location", "/raw/o/r%3Bx/c0ffee/skills/demo/SKILL.md"}});
      return reply(404, "nope", "text/plain");
    });
  }
};

TEST_F(GitHubBundle, FetchesTheFolderAtTheResolvedCommit) {
  // Only two of the five entries are files of the folder. The others are the folder itself, a
  // sibling that shares its prefix, and a submodule entry of type commit.
  serve(R"({"tree":[
    {"path":"skills/demo","type":"tree","mode":"040000"},
    {"path":"skills/demo/SKILL.md","type":"blob","mode":"100644"},
    {"path":"skills/demo/bin/a b.sh","type":"blob","mode":"100755"},
    {"path":"skills/demo-other/x.md","type":"blob","mode":"100644"},
    {"path":"skills/demo/sub","type":"commit","mode":"160000"}]})");
  // The slashes around the path are dropped, as sourceID and provenance show below.
  auto r = resolveSkillBundle(SkillBundle::fromGitHub({"o", "r;x", "/skills/demo/", "v1/2"}));
  ASSERT_TRUE(r.has_value()) << r.error().text();
  ASSERT_EQ(r->files.size(), 2u);
  EXPECT_EQ(r->files[0].Path, "SKILL.md");
  EXPECT_EQ(r->files[0].Mode, 0644u);
  EXPECT_EQ(r->files[1].Path, "bin/a b.sh");
  EXPECT_EQ(r->files[1].Mode, 0755u);
  EXPECT_EQ(r->source, "github");
  EXPECT_EQ(r->sourceID, "github:o/r;x/skills/demo");
  // The version keeps the ref as it was asked for; the commit it resolved to is found only in
  // provenance.
  EXPECT_EQ(r->version, "v1/2");
  EXPECT_EQ(r->provenance, (std::map<std::string, std::string>{
                               {"owner", "o"}, {"repo", "r;x"}, {"path", "skills/demo"}, {"ref", "v1/2"}, {"resolvedCommit", "c0ffee"}}));
  for (const auto& req : server.requests()) {
    EXPECT_EQ(req.header("User-Agent"), "mivo");
    EXPECT_FALSE(req.hasHeader("Authorization"));
  }
}

TEST_F(GitHubBundle, Failures) {
  serve(R"({"tree":[{"path":"skills/demo/SKILL.md","type":"blob","mode":"100644"}]})");
  // This path names a file in the tree, not a folder, and so counts as not found.
  EXPECT_EQ(resolveSkillBundle(SkillBundle::fromGitHub({"o", "r;x", "skills/demo/SKILL.md", "v1/2"})).error().text(),
            "github bundle path not found");
  // Once its slashes are trimmed, nothing is left of this path.
  EXPECT_EQ(resolveSkillBundle(SkillBundle::fromGitHub({"o", "r;x", "/", "v1/2"})).error().text(), "invalid github bundle");
  auto missing = resolveSkillBundle(SkillBundle::fromGitHub({"o", "other", "skills", "main"}));
  EXPECT_EQ(missing.error().text(), "github request failed: " + server.url() + "/api/repos/o/other/commits/main");
}

TEST_F(GitHubBundle, InvalidCommitAndRedirects) {
  server.handle([](const Request& r) -> Reply {
    // The commit answer is valid JSON but has no tree, so resolution ends before a tree is
    // requested.
    if (r.path.find("/commits/") != std::string::npos) return reply(200, R"({"sha":"abc","commit":{}})");
    return reply(404, "");
  });
  EXPECT_EQ(resolveSkillBundle(SkillBundle::fromGitHub({"o", "r", "p", "main"})).error().text(), "invalid github commit");
  // This replaces the handler above. The Location of /moved has no host, so the client must
  // resolve it against the server's URL.
  serve("{}");
  auto moved = getBytes(server.url() + "/moved");
  ASSERT_TRUE(moved.has_value());
  EXPECT_TRUE(moved->starts_with("---\nname: demo"));
}

TEST(GitHubPaths, EscapingAndBaseURLs) {
  EXPECT_EQ(escapePath("a b/c;d/e?f,g/-_.~$&+:=@"), "a%20b/c%3Bd/e%3Ff%2Cg/-_.~$&+:=@");
  // A dot segment of a bundle path would step out of the repository's folder on the raw host.
  EXPECT_EQ(escapePath("skills/../../other/x"), "skills/%2E%2E/%2E%2E/other/x");
  ferno::testkit::ScopedEnv env;
  env.set("MIVO_GITHUB_API_BASE_URL", "http://h//");
  EXPECT_EQ(envBaseURL("MIVO_GITHUB_API_BASE_URL", "d"), "http://h");
  env.set("MIVO_GITHUB_API_BASE_URL", "");
  // A variable that is set but empty gives the default, just like one that is not set.
  EXPECT_EQ(envBaseURL("MIVO_GITHUB_API_BASE_URL", "https://api.github.com"), "https://api.github.com");
}

}  // namespace
}  // namespace mivo
