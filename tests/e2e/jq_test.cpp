// --jq on every kind of command that prints JSON: operation answers (one page, all pages, dry runs),
// the catalog commands, search, verify and auth status; and what it never touches (errors, exit statuses).
#include "tests/e2e/terminal_run.h"
#include "tests/e2e/vorn_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

// Runs the program with a jq filter and compares its output exactly, mostly through tables of
// command lines whose loops share one set of checks. Runs on a pipe go through the fixture's
// vorn(), and runs on a terminal through runWithTerminal with the options built here. Where a test
// must show how far a command got, it counts the requests in the gateway's log as well as reading
// the output. Canned gateway answers cover what a filter cannot work on, such as plain text or an
// empty body.
class JqTest : public VornTest {
 protected:
  RunOptions options() const { return isolatedRun(config(), home()); }
};

// The comparison covers the final newline too, so a string such as .alias must come out as its
// bare text plus one line end, while an array or object stays on one line with no spaces between
// members.
TEST_F(JqTest, PrintsStringsRawAndOtherResultsAsCompactJsonOnAPipe) {
  struct Case {
    Args args;
    std::string out;
  };
  // Several expectations are facts about the program itself: 65 catalog commands, 71 checks,
  // schema version 11, a search score of 280. A change to the catalog, the checks or the search
  // ranking has to be matched here.
  const Case cases[] = {
      {{"keys", "get-key", "--key-id", "k1", "--jq", ".alias"}, "first key\n"},
      {{"keys", "get-key", "--key-id", "k1", "-q", "{alias, tags, per}"},
       "{\"alias\":\"first key\",\"tags\":[\"team-a\"],\"per\":60}\n"},
      // The program sees what -o json prints: members in key order.
      {{"keys", "get-key", "--key-id", "k1", "-q", "keys_unsorted[:3]", "-o", "json"},
       "[\"access_rights\",\"alias\",\"allowance\"]\n"},
      {{"policies", "list-policies", "-q", ".[] | select(.name == \"Gold tier\") | .id"}, "gold\n"},
      // --all: the program sees the merged pages (10 + 10 + 5 tokens).
      {{"oauth", "get-o-auth-client-tokens", "--api-id", "httpbin", "--key-name", "client-1", "--all", "-q", "length"},
       "25\n"},
      {{"commands", "-q", ".commands | length"}, "65\n"},
      {{"commands", "--json", "-q", ".cli.capabilities"}, "[\"skill.bundle\"]\n"},
      {{"commands", "show", "keys", "get-key", "-q", ".http.method"}, "GET\n"},
      {{"commands", "schema", "-q", "."}, "{\"catalog_schema_version\":11}\n"},
      {{"search", "create", "key", "--limit", "2", "-q", ".[].command.path | join(\" \")"},
       "keys create-key\nkeys create-custom-key\n"},
      {{"search", "create", "key", "--json", "--limit", "1", "-q", "map(.score)"}, "[280]\n"},
      {{"__ferno", "verify", "-q", "[.ok, (.checks | length)]"}, "[true,71]\n"},
      {{"auth", "status", "-q", ".[0].source"}, "file\n"},
  };
  for (const Case& c : cases) {
    // The checks in the loop are EXPECTs, so one bad case does not stop the rest; the trace tells
    // which command line failed.
    SCOPED_TRACE(joined(c.args));
    gateway().reset();
    RunResult result = vorn(c.args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.out);
  }
}

// Standard output is the terminal here and standard error is captured apart. Each nesting level
// adds two spaces, so the tag inside the tags array sits at four. A string result is still printed
// raw.
TEST_F(JqTest, IndentsOnATerminal) {
  struct Case {
    Args args;
    std::string out;
  };
  const Case cases[] = {
      {{"keys", "get-key", "--key-id", "k1", "-q", "{alias, tags}"},
       "{\n  \"alias\": \"first key\",\n  \"tags\": [\n    \"team-a\"\n  ]\n}\n"},
      {{"keys", "get-key", "--key-id", "k1", "-q", ".alias"}, "first key\n"},
      {{"commands", "schema", "-q", "."}, "{\n  \"catalog_schema_version\": 11\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    // Declared inside the loop, so each case starts with empty buffers.
    std::string err, terminal;
    EXPECT_EQ(runWithTerminal(c.args, options(), TerminalSide::Stdout, err, terminal), 0) << err;
    EXPECT_EQ(terminal, c.out);
    EXPECT_EQ(err, "");
  }
}

// In a dry run the filter gets the record of the request that would be sent, not an answer. The
// array picks three parts of it: the method, the masked credential and the body that --set built.
TEST_F(JqTest, DryRunShowsTheMaskedRecordAndSendsNothing) {
  RunResult result = vorn({"keys", "update-key", "--key-id", "k1", "--set", "alias=x", "--dry-run", "-q",
                           "[.method, .headers.Authorization, .body]"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "[\"PUT\",\"***\",{\"alias\":\"x\"}]\n");
  // The printed record alone would not prove that nothing was sent; the gateway's empty log does.
  EXPECT_EQ(logged().Size(), 0u) << compact(logged());
}

// --set-json sends the JSON value it names, after --set and before --set-str.
TEST_F(JqTest, SetJsonSendsTheValueItNames) {
  // Here tags is first the string "x" and then replaced by the array, so the body holds only
  // ["a","b"]. With --set-str, 007 stays a string and keeps its zeros. The members come out in key
  // order, not in the order of the flags.
  RunResult result = vorn({"keys", "update-key", "--key-id", "k1", "--set", "tags=x", "--set-json", R"(tags=["a","b"])",
                           "--set-json", R"(meta_data={"team":"a"})", "--set-str", "alias=007", "--dry-run", "-q", ".body"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, R"({"alias":"007","meta_data":{"team":"a"},"tags":["a","b"]})" "\n");

  // The array is never closed, so the value cannot be parsed. Even a dry run refuses it with
  // status 1.
  RunResult invalid = vorn({"keys", "update-key", "--key-id", "k1", "--set-json", "tags=[a", "--dry-run"});
  EXPECT_EQ(invalid.exitCode, 1);
  // Only the start is compared, up to the second colon pair, which leaves the JSON parser's own
  // wording free to change.
  EXPECT_TRUE(invalid.err.starts_with(R"(Error: invalid --set-json "tags=[a": invalid JSON: )")) << invalid.err;
  EXPECT_EQ(logged().Size(), 0u) << compact(logged());
}

// Each case pins the whole message and the number of requests, which shows when the failure was
// found: a bad program or a conflicting format before sending, a runtime error only once there is
// an answer to run on.
TEST_F(JqTest, FailuresOfTheFlagOrTheProgram) {
  struct Case {
    Args args;
    std::string err;
    size_t sent;  // requests the gateway received
  };
  const Case cases[] = {
      // Checked before anything is sent.
      {{"keys", "get-key", "--key-id", "k1", "-q", ".a |||"},
       "Error: jq: error: syntax error, unexpected '|' (Unix shell quoting issues?) at <top-level>, line 1:\n"
       ".a |||\njq: 1 compile error\n",
       0},
      {{"keys", "get-key", "--key-id", "k1", "-q", ".alias", "-o", "yaml"}, "Error: --jq cannot be used with -o yaml\n", 0},
      {{"keys", "get-key", "--key-id", "k1", "-q", ".alias", "-o", "table"}, "Error: --jq cannot be used with -o table\n", 0},
      {{"keys", "get-key", "--key-id", "k1", "-q", ".alias", "-o", "raw"}, "Error: --jq cannot be used with -o raw\n", 0},
      {{"commands", "schema", "-q", ".", "-o", "yaml"}, "Error: --jq cannot be used with -o yaml\n", 0},
      // A runtime error after the answer arrived.
      {{"keys", "get-key", "--key-id", "k1", "-q", ".alias.x"}, "Error: jq: error: Cannot index string with string \"x\"\n", 1},
      {{"commands", "show", "keys", "get-key", "-q", ".path | error"}, "Error: jq: error (not a string): [\"keys\",\"get-key\"]\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    // The counts below are per case. The last case expects 0 right after one that sent 1, so
    // requests of an earlier case must not remain in the log.
    gateway().reset();
    RunResult result = vorn(c.args);
    EXPECT_EQ(result.exitCode, 1);
    // Whoever reads the pipe gets nothing at all, not a partial result.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(logged().Size(), c.sent) << compact(logged());
  }
}

TEST_F(JqTest, AnAnswerThatIsNotJsonNamesItsMediaType) {
  // The canned answer has status 200, so the failure below comes from the media type and not from
  // the HTTP status.
  gateway().control("POST", "respond", R"({"status":200,"path":"/hello","body":"pong","content_type":"text/plain"})");
  RunResult result = vorn({"health", "hello", "-q", "."});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Error: --jq needs a JSON answer, but the answer is text/plain\n");

  // An empty answer prints nothing, as in every format.
  gateway().control("POST", "respond", R"({"status":204,"path":"/vorn/keys/k2"})");
  // With no body there is no input for the filter, so even "." prints nothing, and the command
  // still succeeds.
  RunResult empty = vorn({"keys", "delete-key", "--key-id", "k2", "-q", "."});
  EXPECT_EQ(empty.exitCode, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
}

// Each failing command runs twice, without and with a filter, and both runs must write the same
// error. That way the test does not depend on the error's wording, which may differ between the
// two formats.
TEST_F(JqTest, ErrorsAndTheirStatusesNeverGoThroughTheProgram) {
  for (const Args& format : {Args{}, Args{"-o", "json"}}) {
    Args plain = {"keys", "get-key", "--key-id", "nope"};
    plain.insert(plain.end(), format.begin(), format.end());
    // Copied after the format flags were added, so the two command lines differ only in the
    // filter.
    Args filtered = plain;
    filtered.insert(filtered.end(), {"-q", ".alias"});
    SCOPED_TRACE(joined(filtered));
    RunResult expected = vorn(plain);
    RunResult result = vorn(filtered);
    // Status 3 is the one the failed request itself gives; a failure of the filter would give 1,
    // as in the cases above.
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, expected.err);
  }
}

}  // namespace
}  // namespace ferno::e2e
