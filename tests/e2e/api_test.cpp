// `vorn api`: any path of the resolved host, through the same pipeline as the operation commands.
#include "tests/e2e/vorn_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

// The path is fixed when the tests are compiled. This second build is needed where a test relies
// on token refresh.
std::string oauthVornPath() { return VORN_E2E_OAUTH_VORN_BIN; }

class APITest : public VornTest {
 protected:
  // Runs vorn, expects exactly one request to have been sent, and returns it.
  rapidjson::Document runOne(const Args& args, int exitCode = 0, const std::string& stdinText = "") {
    // Clearing comes right before the run, so requests made earlier in the same test, for example
    // by a direct vorn() call, do not count towards the one expected here.
    gateway().clearRequests();
    result_ = vorn(args, stdinText);
    EXPECT_EQ(result_.exitCode, exitCode) << result_.err;
    auto log = logged();
    EXPECT_EQ(log.Size(), 1u) << compact(log);
    rapidjson::Document entry;
    // The copy is deep and uses the allocator of the returned document. Values in log belong to
    // log, which is destroyed on return, so a shallow copy would dangle. With an empty log the
    // entry stays null and the size check above has already recorded the failure.
    if (log.Size() > 0) entry.CopyFrom(log[0], entry.GetAllocator());
    return entry;
  }
  // Runs vorn and expects it to have sent nothing.
  RunResult runNone(const Args& args, int exitCode) {
    // As in runOne, only what this run sends may count. The output is returned and result_ is left
    // alone.
    gateway().clearRequests();
    RunResult result = vorn(args);
    EXPECT_EQ(result.exitCode, exitCode) << result.err;
    EXPECT_EQ(logged().Size(), 0u) << compact(logged());
    return result;
  }
  // Output and exit code of the latest runOne call, kept here because runOne returns the logged
  // request instead.
  RunResult result_;
};

TEST_F(APITest, GetAnyPathWithTheStoredCredential) {
  // A path with a leading slash, one without, and a full URL on the resolved host must all reach
  // the server as the same path.
  for (const std::string& path : std::vector<std::string>{"/vorn/keys/k1", "vorn/keys/k1", url("/vorn/keys/k1")}) {
    SCOPED_TRACE(path);
    auto entry = runOne({"api", path, "-o", "json"});
    EXPECT_EQ(result_.err, "");
    EXPECT_NE(result_.out.find(R"(  "alias": "first key",)"), std::string::npos) << result_.out;
    EXPECT_EQ(member(entry, "method"), "GET");
    EXPECT_EQ(member(entry, "path"), "/vorn/keys/k1");
    EXPECT_EQ(member(entry, "body"), "");
    EXPECT_EQ(loggedHeader(entry, "Authorization"), "Bearer test-token");
    EXPECT_EQ(loggedHeader(entry, "Accept"), "application/json");
    EXPECT_EQ(loggedHeader(entry, "User-Agent"), "vorn");
    EXPECT_EQ(loggedHeader(entry, "Content-Type"), "");
  }
  // The same bytes an operation command prints for the same answer.
  RunResult operation = vorn({"keys", "get-key", "--key-id", "k1", "-o", "yaml"});
  // The operation command just before this has left a request in the log; runOne clears it before
  // it counts.
  runOne({"api", "/vorn/keys/k1", "-o", "yaml"});
  EXPECT_EQ(result_.out, operation.out);
}

TEST_F(APITest, ABodyMakesItAPostFromEachBodyFlag) {
  const std::string file = writeFile("key.json", R"({"alias":"from-file","rate":5})").string();
  struct Case {
    Args args;
    std::string stdinText;
    std::string method;
    std::string body;
    int exitCode = 0;
  };
  // The rows show how each flag types its value: --set turns 100 into a number, --set-str keeps it
  // as the string "100", and --set-json takes nested JSON, whose keys are sent sorted ("level"
  // before "team"). File and standard input bodies arrive with the same text they were given. The
  // method given as "put" is sent in upper case.
  const Case cases[] = {
      {{"--set", "alias=ci", "--set", "rate=100"}, "", "POST", R"({"alias":"ci","rate":100})"},
      {{"--set-str", "rate=100"}, "", "POST", R"({"rate":"100"})"},
      {{"--set-json", R"(meta_data={"team":"ops","level":[1,2]})"}, "", "POST", R"({"meta_data":{"level":[1,2],"team":"ops"}})"},
      {{"--file", file}, "", "POST", R"({"alias":"from-file","rate":5})"},
      {{"-f", "-"}, R"({"alias":"stdin"})", "POST", R"({"alias":"stdin"})"},
      // -X wins (the gateway has no PUT here: an error answer).
      {{"-X", "put", "--set", "alias=x"}, "", "PUT", R"({"alias":"x"})", 3},
  };
  for (const Case& c : cases) {
    Args args = {"api", "/vorn/keys"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(joined(args));
    auto entry = runOne(args, c.exitCode, c.stdinText);
    EXPECT_EQ(member(entry, "method"), c.method);
    EXPECT_EQ(member(entry, "body"), c.body);
    EXPECT_EQ(loggedHeader(entry, "Content-Type"), "application/json");
  }
}

TEST_F(APITest, QueryParametersAndHeaders) {
  // The query already in the path comes first, then each -p in the order given. A space becomes
  // "+", the "&" inside a value becomes "%26" so that it cannot start a new parameter, and the
  // repeated "tag" is kept twice. The lower-case "accept" shows that header names are matched
  // without regard to case.
  auto entry = runOne({"api", "/vorn/keys?page=2", "-p", "q=a b&c", "-p", "tag=x", "-p", "tag=y", "-H",
                       "X-Request-Id: 42", "-H", "accept: text/plain"});
  EXPECT_EQ(member(entry, "path"), "/vorn/keys");
  EXPECT_EQ(member(entry, "query"), "page=2&q=a+b%26c&tag=x&tag=y");
  EXPECT_EQ(loggedHeader(entry, "X-Request-Id"), "42");
  // An extra header replaces the standard one of the same name.
  EXPECT_EQ(loggedHeader(entry, "Accept"), "text/plain");

  // A body of another media type, named by -H, goes with --file only.
  const std::string text = writeFile("body.txt", "plain words").string();
  // Exit code 3 means that the gateway answered with an error. The request was still sent, so its
  // body and media type can be checked in the log.
  entry = runOne({"api", "-X", "POST", "/vorn/keys", "-H", "Content-Type: text/plain", "--file", text}, 3);
  EXPECT_EQ(member(entry, "body"), "plain words");
  EXPECT_EQ(loggedHeader(entry, "Content-Type"), "text/plain");
  // Here vorn itself stops with exit code 1 before it sends anything, because --set builds JSON,
  // which does not fit text/plain.
  RunResult refused = runNone({"api", "/vorn/keys", "-H", "Content-Type: text/plain", "--set", "a=1"}, 1);
  EXPECT_NE(refused.err.find("request body media type text/plain requires --file"), std::string::npos) << refused.err;
}

TEST_F(APITest, RefusalsSendNothing) {
  struct Case {
    Args args;
    std::string message;
  };
  const Case cases[] = {
      {{"api", "https://example.test/vorn/keys"},
       "Error: \"https://example.test/vorn/keys\" is not on the resolved host http://127.0.0.1:"},
      {{"api", "/vorn/keys", "-H", "X-Note: a\r\nAuthorization: Bearer stolen"},
       "Error: -H X-Note: CR and LF are not allowed in a header\n"},
      {{"api", "/vorn/keys", "-H", "X-Note: a\nb"}, "Error: -H X-Note: CR and LF are not allowed in a header\n"},
      {{"api", "/vorn/keys", "-H", "Authorization: Bearer mine"},
       "Error: -H Authorization: the credential header cannot be overridden"},
      {{"api", "/vorn/keys", "-H", "x-api-key: mine"},
       "Error: -H X-Api-Key: the credential header cannot be overridden"},
      {{"api", "/vorn/keys", "-p", "novalue"}, "Error: -p \"novalue\": expected key=value\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    RunResult result = runNone(c.args, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The refused header values contain "stolen" or "mine". An error may name the header but not
    // repeat its value, since that may be a credential.
    EXPECT_EQ(result.err.find("stolen"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("mine"), std::string::npos) << result.err;
  }
}

TEST_F(APITest, AnErrorAnswerExitsThreeAndARetriedOneSucceeds) {
  runOne({"api", "/vorn/keys/nope"}, 3);
  EXPECT_NE(result_.err.find("404"), std::string::npos) << result_.err;
  EXPECT_EQ(result_.out, "");

  gateway().clearRequests();
  gateway().failNext(503, 1, "/vorn/keys/k1", "0");
  // This calls vorn directly because runOne would fail on the two requests expected here: the
  // first answered with 503, the second with 200.
  RunResult retried = vorn({"api", "/vorn/keys/k1", "-o", "json"});
  EXPECT_EQ(retried.exitCode, 0) << retried.err;
  EXPECT_NE(retried.out.find("first key"), std::string::npos) << retried.out;
  auto log = logged();
  ASSERT_EQ(log.Size(), 2u) << compact(log);
  EXPECT_EQ(log[0]["status"].GetInt(), 503);
  EXPECT_EQ(log[1]["status"].GetInt(), 200);
}

TEST_F(APITest, DryRunDescribesAndDebugMasks) {
  RunResult dry = runNone({"api", "-X", "DELETE", "/vorn/keys/k1", "-p", "a=1", "-p", "b=2", "--dry-run"}, 0);
  auto record = parseJson(dry.out);
  ASSERT_TRUE(record.IsObject()) << dry.out;
  EXPECT_EQ(member(record, "method"), "DELETE");
  EXPECT_EQ(member(record, "url"), url("/vorn/keys/k1?a=1&b=2"));
  EXPECT_NE(dry.out.find("?a=1\\u0026b=2"), std::string::npos) << dry.out;
  EXPECT_EQ(member(record["headers"], "Authorization"), "***");
  EXPECT_TRUE(record["body"].IsNull());
  EXPECT_TRUE(record["auth"]["required"].GetBool());

  // With a body and no -X the method is POST, in a dry run too. The member named "secret" is
  // masked while "alias" stays readable.
  RunResult body = runNone({"api", "/vorn/keys", "--set", "alias=a", "--set", "secret=s3", "--dry-run"}, 0);
  auto withBody = parseJson(body.out);
  ASSERT_TRUE(withBody.IsObject()) << body.out;
  EXPECT_EQ(member(withBody, "method"), "POST");
  EXPECT_EQ(member(withBody["body"], "secret"), "***");
  EXPECT_EQ(member(withBody["body"], "alias"), "a");

  // The user's own header is masked like the credential header. Both the mask and the absence of
  // the value are checked, because either alone could pass when the other is broken.
  runOne({"api", "/vorn/keys/k1", "--debug", "-H", "X-Session-Token: tok-123"});
  EXPECT_NE(result_.err.find("> GET " + url("/vorn/keys/k1")), std::string::npos) << result_.err;
  EXPECT_NE(result_.err.find("> Authorization: ***"), std::string::npos) << result_.err;
  EXPECT_NE(result_.err.find("> X-Session-Token: ***"), std::string::npos) << result_.err;
  EXPECT_EQ(result_.err.find("test-token"), std::string::npos) << result_.err;
  EXPECT_EQ(result_.err.find("tok-123"), std::string::npos) << result_.err;
}

TEST_F(APITest, A401RefreshesTheStoredTokenOnceAndRepeats) {
  TempDir config, home;
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before vorn reads it.
  std::ofstream(config.path() / "hosts.yml") << '"' << gateway().baseUrl()
                                             << "\":\n    auth_type: bearer\n    oauth_token: old-access\n"
                                                "    oauth_refresh_token: r1\n";
  // The gateway now accepts "new-access" only, so the stored "old-access" draws the 401 that
  // starts the refresh. The canned answer set next hands out the token that will work.
  gateway().control("POST", "config", R"({"token":"new-access"})");
  gateway().control("POST", "respond",
                    R"({"status":200,"path":"/oauth/refresh","body":{"access_token":"new-access","expires_in":3600}})");
  gateway().clearRequests();
  RunResult result = testkit::runCommand(oauthVornPath(), {"api", "/vorn/keys/k1", "-o", "json"},
                                         isolatedRun(config.path(), home.path()));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("first key"), std::string::npos) << result.out;
  auto log = logged();
  // Exactly three requests: the refused one, the refresh, and the repeat with the new token. A
  // second refresh or another repeat would raise the count.
  ASSERT_EQ(log.Size(), 3u) << compact(log);
  EXPECT_EQ(log[0]["status"].GetInt(), 401);
  EXPECT_EQ(member(log[1], "path"), "/oauth/refresh");
  EXPECT_EQ(member(log[2], "path"), "/vorn/keys/k1");
  EXPECT_EQ(loggedHeader(log[2], "Authorization"), "Bearer new-access");
}

TEST_F(APITest, JqFiltersTheAnswer) {
  // The result is the bare text without JSON quotes. The dry run below shows that the filter works
  // on the dry-run record when no answer exists.
  runOne({"api", "/vorn/keys/k1", "--jq", ".alias"});
  EXPECT_EQ(result_.out, "first key\n");
  EXPECT_EQ(result_.err, "");
  RunResult dry = runNone({"api", "-X", "DELETE", "/vorn/keys/k1", "--dry-run", "--jq", ".method"}, 0);
  EXPECT_EQ(dry.out, "DELETE\n");
}

TEST_F(APITest, IsNoOperation) {
  // The catalog lists operation commands, so the quoted name "api" must not be in it, although the
  // command has help of its own.
  RunResult catalog = vorn({"commands", "--json"});
  ASSERT_EQ(catalog.exitCode, 0) << catalog.err;
  EXPECT_EQ(catalog.out.find("\"api\""), std::string::npos);
  RunResult help = vorn({"api", "--help"});
  ASSERT_EQ(help.exitCode, 0) << help.err;
  EXPECT_NE(help.out.find("vorn api /vorn/keys --set alias=ci"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace ferno::e2e
