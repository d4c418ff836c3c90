// The modes that make more or fewer requests than one: --all, --wait, --dry-run, and the status line
// a person sees on a terminal while --all or --wait runs.
#include "tests/e2e/terminal_run.h"
#include "tests/e2e/vorn_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

using Args = std::vector<std::string>;

// Shared by several tests, which copy it before adding flags. The fixed -o json lets the output be
// parsed and compared between a pipe and a terminal. The operation name stands at index 1, where
// the traces below read it.
const Args kAllTokens = {"oauth", "get-o-auth-client-tokens", "--api-id", "httpbin", "--key-name", "client-1",
                         "--all", "-o", "json"};
// The same layout as above, with the operation name at index 1. One test removes --wait from a
// copy to see the first answer.
const Args kPurgeAndWait = {"oauth", "purge-lapsed-o-auth-tokens", "--scope", "lapsed", "--wait", "-o", "json"};

// The query strings of the logged requests, in order.
std::vector<std::string> queries(const rapidjson::Value& log) {
  std::vector<std::string> out;
  // Path and query are joined into one string, such as "/a?page=1", so that a whole run can be
  // compared with a plain list. The question mark is added even when the query is empty.
  for (const auto& entry : log.GetArray()) out.push_back(member(entry, "path") + "?" + member(entry, "query"));
  return out;
}

class ModesTest : public VornTest {
 protected:
  // For runWithTerminal, which takes its options from the caller; runs on a pipe use the fixture's
  // vorn() instead.
  RunOptions options() const { return isolatedRun(config(), home()); }
};

TEST_F(ModesTest, AllFetchesEveryOffsetPage) {
  RunResult result = vorn(kAllTokens);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  auto tokens = parseJson(result.out);
  ASSERT_TRUE(tokens.IsArray()) << result.out;
  EXPECT_EQ(tokens.Size(), 25u);
  // The first request asks for page=1; after 10, 20 and 25 tokens the parameter is 10, 20 and 25.
  // The page at 25 is empty and ends the run, so 25 tokens take four requests.
  const std::string path = "/vorn/oauth/clients/httpbin/client-1/tokens";
  // 10 + 10 + 5 + 0 tokens; the parameter counts the tokens already received.
  EXPECT_EQ(queries(logged()), (std::vector<std::string>{path + "?page=1", path + "?page=10", path + "?page=20",
                                                         path + "?page=25"}));

  // Without this the four requests above would be counted with the two of the limited run.
  gateway().clearRequests();
  Args limited = kAllTokens;
  limited.insert(limited.end(), {"--max-pages", "2"});
  result = vorn(limited);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Two full pages of 10 tokens; the remaining 5 are not fetched.
  EXPECT_EQ(parseJson(result.out).Size(), 20u);
  EXPECT_EQ(logged().Size(), 2u);
}

TEST_F(ModesTest, WaitFollowsTheLongRunningOperation) {
  // With a value of 1 the first poll already finds the operation done, so the log holds just the
  // DELETE and one GET.
  gateway().control("POST", "config", R"({"job_polls":1})");
  RunResult result = vorn(kPurgeAndWait);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  auto done = parseJson(result.out);
  EXPECT_EQ(member(done, "status"), "ok") << result.out;
  EXPECT_EQ(member(done, "message"), "purged 2 lapsed tokens");
  auto log = logged();
  // Asserted, not only expected, because the lines below index both entries.
  ASSERT_EQ(log.Size(), 2u) << compact(log);
  EXPECT_EQ(member(log[0], "method"), "DELETE");
  EXPECT_EQ(member(log[1], "method"), "GET");
  EXPECT_EQ(member(log[1], "path"), "/vorn/tasks/purge-1");
  // The poll is a request of its own and has to carry the credential as well.
  EXPECT_EQ(loggedHeader(log[1], "Authorization"), "Bearer test-token");
}

TEST_F(ModesTest, WithoutWaitThe202IsTheAnswer) {
  // The shared list is const, so --wait is erased from a copy.
  Args args(kPurgeAndWait.begin(), kPurgeAndWait.end());
  std::erase(args, "--wait");
  RunResult result = vorn(args);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The first answer is printed as it came and counts as success, although the operation has only
  // been accepted.
  EXPECT_EQ(member(parseJson(result.out), "status"), "accepted");
  EXPECT_EQ(logged().Size(), 1u);
}

TEST_F(ModesTest, AFailedPollExitsWithTheAPIStatus) {
  // The pattern matches only the task paths, so the purge itself is accepted and the failure comes
  // from the poll that follows.
  gateway().control("POST", "fail", R"({"status":404,"path":"/vorn/tasks/*","body":{"message":"Task not found"}})");
  RunResult result = vorn(kPurgeAndWait);
  EXPECT_EQ(result.exitCode, 3) << result.err;
  // The earlier "accepted" answer must not be printed, or a script could take it for the result.
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("404"), std::string::npos) << result.err;
}

TEST_F(ModesTest, DryRunWithAllOrWaitSendsNothing) {
  for (const Args* base : {&kAllTokens, &kPurgeAndWait}) {
    Args args = *base;
    args.push_back("--dry-run");
    SCOPED_TRACE(args[1]);
    // Both commands run in one test, and each must leave the log empty by itself.
    gateway().clearRequests();
    RunResult result = vorn(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(logged().Size(), 0u);
    auto record = parseJson(result.out);
    ASSERT_TRUE(record.IsObject()) << result.out;
    EXPECT_EQ(member(record["headers"], "Authorization"), "***");
    EXPECT_EQ(member(record["headers"], "User-Agent"), "vorn");
    // Neither operation sends a body, so the record has a null body and, to match, no Content-Type
    // header.
    EXPECT_TRUE(record["body"].IsNull());
    EXPECT_FALSE(record["headers"].HasMember("Content-Type"));
    EXPECT_TRUE(record["auth"]["required"].GetBool());
  }
  gateway().clearRequests();
  // Run without -o json, so this looks at the default output as text. The record shows the address
  // of the first page only and names the paging strategy, since later addresses depend on the
  // answers.
  RunResult tokens = vorn({"oauth", "get-o-auth-client-tokens", "--api-id", "httpbin", "--key-name", "client-1",
                           "--all", "--dry-run"});
  EXPECT_NE(tokens.out.find("\"url\": \"" + url("/vorn/oauth/clients/httpbin/client-1/tokens?page=1") + "\""),
            std::string::npos)
      << tokens.out;
  EXPECT_NE(tokens.out.find("\"strategy\": \"offset\""), std::string::npos) << tokens.out;
}

TEST_F(ModesTest, ProgressLineShowsOnATerminalAndIsErased) {
  // The output on a pipe is the reference for the terminal run below.
  std::string piped = vorn(kAllTokens).out;
  std::string out, terminal;
  ASSERT_EQ(runWithTerminal(kAllTokens, options(), TerminalSide::Stderr, out, terminal), 0) << terminal;
  // Standard output is exactly what a script sees.
  EXPECT_EQ(out, piped);
  // Drawn after the third page (10 + 10 + 5 items), while the fourth, empty page is still to be
  // fetched.
  EXPECT_NE(terminal.find("Fetching pages: 3 pages so far, 25 items"), std::string::npos) << terminal;
  // The carriage return goes back to the start of the line and the escape sequence clears to its
  // end. They must be the last thing written, so nothing of the status line stays on the screen.
  EXPECT_TRUE(terminal.ends_with("\r\x1b[K")) << terminal;

  // One poll that answers 202: one wait of a second, shown while it lasts.
  gateway().control("POST", "config", R"({"job_polls":2})");
  // Both strings are used again, so text of the first run must not reach the checks of the second.
  out.clear();
  terminal.clear();
  ASSERT_EQ(runWithTerminal(kPurgeAndWait, options(), TerminalSide::Stderr, out, terminal), 0) << terminal;
  EXPECT_EQ(member(parseJson(out), "message"), "purged 2 lapsed tokens") << out;
  EXPECT_NE(terminal.find("Waiting for the operation to complete: 0s elapsed, next check in 1s"), std::string::npos)
      << terminal;
  EXPECT_TRUE(terminal.ends_with("\r\x1b[K")) << terminal;
}

// Three runs with the same command: a limit that cuts the list short, one that is just high
// enough, and the first again on a pipe.
TEST_F(ModesTest, APageLimitThatStopsEarlySaysSoOnATerminalOnly) {
  Args limited = kAllTokens;
  limited.insert(limited.end(), {"--max-pages", "2"});
  const std::string notice = "stopped after 2 pages; more may remain: raise --max-pages";
  std::string out, terminal;
  ASSERT_EQ(runWithTerminal(limited, options(), TerminalSide::Stderr, out, terminal), 0) << terminal;
  EXPECT_EQ(parseJson(out).Size(), 20u) << out;
  // The status line gives way to the notice, which stays on a line of its own.
  EXPECT_TRUE(terminal.ends_with("\r" + notice + "\x1b[K\n")) << terminal;
  // Kept before out is cleared, to compare with the piped run at the end.
  const std::string limitedOut = out;

  // The pages run out before the limit: nothing to say.
  Args enough = kAllTokens;
  // Four is exactly the number of requests the full list takes (10 + 10 + 5 + 0). The last page is
  // empty, so the run ends there by itself even though the limit is reached too.
  enough.insert(enough.end(), {"--max-pages", "4"});
  out.clear();
  terminal.clear();
  ASSERT_EQ(runWithTerminal(enough, options(), TerminalSide::Stderr, out, terminal), 0) << terminal;
  EXPECT_EQ(terminal.find("stopped after"), std::string::npos) << terminal;

  // Scripts see exactly the silent output of before.
  RunResult piped = vorn(limited);
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  // The notice goes to the terminal on standard error only, so the 20 tokens are the same in both
  // runs.
  EXPECT_EQ(piped.out, limitedOut);
}

TEST_F(ModesTest, NoProgressLineOnAPipe) {
  // With 2 the first poll still answers 202, so the run really has to wait, and a status line
  // would have had time to appear.
  gateway().control("POST", "config", R"({"job_polls":2})");
  for (const Args* args : {&kAllTokens, &kPurgeAndWait}) {
    SCOPED_TRACE((*args)[1]);
    RunResult result = vorn(*args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace ferno::e2e
