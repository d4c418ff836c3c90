// How answers are rendered on standard output, from canned gateway answers with known bytes.
#include "tests/e2e/vorn_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

// Gives the gateway an answer with known bytes, runs vorn against it and compares standard output,
// standard error and the exit code. Tests that loop over formats with canned answers reset the
// gateway before each rule, so one round cannot affect the next. The other tests use the data the
// gateway starts with.
class OutputTest : public VornTest {
 protected:
  // The next call of /hello answers 200 with exactly these bytes.
  void cannedHello(const std::string& body, const std::string& contentType = "application/json") {
    // The body travels as a JSON string inside the rule, so its quotes and line breaks are escaped
    // on the way and arrive unchanged. Both strings are read up to their first zero byte, so
    // neither may contain one.
    rapidjson::Document rule(rapidjson::kObjectType);
    auto& a = rule.GetAllocator();
    rule.AddMember("status", 200, a);
    rule.AddMember("path", "/hello", a);
    rule.AddMember("body", rapidjson::Value(body.c_str(), a), a);
    rule.AddMember("content_type", rapidjson::Value(contentType.c_str(), a), a);
    gateway().control("POST", "respond", compact(rule));
  }
};

TEST_F(OutputTest, EachFormatRendersTheSameAnswer) {
  // Each value shows a difference between formats: "&" for escaping, 1500000 and 1e23 for how
  // large numbers are written, 1.0 for a dropped fraction, and a list for what a table leaves out.
  const std::string body = R"({"name":"x&y","count":1500000,"small":42,"list":[1.0,1e23,0.5]})";
  struct Case {
    std::string format;
    std::string out;
  };
  // JSON and YAML sort the members and write 1.0 as 1. JSON keeps 1500000 and escapes "&", while
  // YAML writes 1.5e+06 and leaves "&" alone. The table has no column for the list. An empty
  // format gives the table, yml equals yaml, and raw repeats the body as it came.
  const Case cases[] = {
      {"json",
       "{\n  \"count\": 1500000,\n  \"list\": [\n    1,\n    1e+23,\n    0.5\n  ],\n  \"name\": \"x\\u0026y\",\n"
       "  \"small\": 42\n}\n"},
      {"yaml", "count: 1.5e+06\nlist:\n  - 1\n  - 1e+23\n  - 0.5\nname: x&y\nsmall: 42\n"},
      {"yml", "count: 1.5e+06\nlist:\n  - 1\n  - 1e+23\n  - 0.5\nname: x&y\nsmall: 42\n"},
      {"table", "NAME  COUNT    SMALL\nx&y   1500000  42\n"},
      {"", "NAME  COUNT    SMALL\nx&y   1500000  42\n"},
      {"raw", body},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("-o '" + c.format + "'");
    gateway().reset();
    cannedHello(body);
    RunResult result = vorn({"health", "hello", "-o", c.format});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.out);
  }
}

TEST_F(OutputTest, BodiesThatAreNotJsonPassThroughUnchanged) {
  for (const std::string format : {"json", "yaml", "table", "raw"}) {
    SCOPED_TRACE(format);
    gateway().reset();
    // "pong" is not valid JSON, so a format that insisted on parsing the answer would fail here.
    cannedHello("pong", "text/plain");
    RunResult result = vorn({"health", "hello", "-o", format});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "pong");  // no newline added

    // An empty answer prints nothing at all.
    gateway().reset();
    // The rule has a status and no body. An empty answer must not turn into "null", an empty table
    // or a lone line break.
    gateway().control("POST", "respond", R"({"status":204,"path":"/vorn/keys/k2"})");
    RunResult empty = vorn({"keys", "delete-key", "--key-id", "k2", "-o", format});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "");
  }
}

TEST_F(OutputTest, SuccessWritesOnlyToStandardOutput) {
  for (const std::string format : {"json", "yaml", "table", "raw"}) {
    SCOPED_TRACE(format);
    RunResult result = vorn({"keys", "get-key", "--key-id", "k1", "-o", format});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("first key"), std::string::npos) << result.out;
  }
  // The line break at the start of each searched text ties the key to the start of a line, so a
  // nested member of the same name would not match.
  RunResult yaml = vorn({"keys", "get-key", "--key-id", "k1", "-o", "yaml"});
  EXPECT_NE(yaml.out.find("\nalias: first key\n"), std::string::npos) << yaml.out;
  EXPECT_NE(yaml.out.find("\napply_policies:\n  - default\n  - gold\n"), std::string::npos) << yaml.out;
}

TEST_F(OutputTest, TablesUseTheOperationsColumns) {
  // No -o is given, so this is the default table. Each column is as wide as its widest cell plus
  // two spaces, and the last one has no padding, so the comparison also catches trailing blanks.
  RunResult clients = vorn({"oauth", "list-o-auth-clients", "--api-id", "httpbin"});
  ASSERT_EQ(clients.exitCode, 0) << clients.err;
  EXPECT_EQ(clients.out,
            "API_ID   CLIENT_ID  DESCRIPTION   POLICY_ID  REDIRECT_URI                    SECRET\n"
            "httpbin  client-1   Demo web app  default    http://localhost:8080/callback  Y2xpZW50LTEtc2VjcmV0\n"
            "httpbin  client-2   Batch job     gold       http://localhost:9090/callback  Y2xpZW50LTItc2VjcmV0\n");
}

TEST_F(OutputTest, RawAnswersAreWrittenWholeAndBreakAsTheOtherFormatsDo) {
  // Large enough to arrive in many pieces.
  std::string body = "[";
  for (int i = 0; body.size() < (std::size_t{3} << 20); ++i)
    body += (i ? "," : "") + std::string(R"({"key_id":"key-)") + std::to_string(i) + R"(","note":"é \u4e2d <x>"})";
  body += "]";
  // extra is inserted just before the closing brace, so it must be empty or start with a comma, as
  // in ,"cut_after":100000.
  auto respond = [&](const char* extra) {
    gateway().reset();
    rapidjson::Document rule = parseJson(std::string(R"({"status":200,"path":"/hello","content_type":"application/vnd.x+json")") + extra + "}");
    rule.AddMember("body", rapidjson::Value(body.c_str(), static_cast<rapidjson::SizeType>(body.size()), rule.GetAllocator()), rule.GetAllocator());
    gateway().control("POST", "respond", compact(rule));
  };

  respond("");
  RunResult whole = vorn({"health", "hello", "-o", "raw"});
  EXPECT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_EQ(whole.err, "");
  // EXPECT_TRUE on a comparison keeps a failure short: EXPECT_EQ would print both texts of 3 MiB.
  EXPECT_TRUE(whole.out == body) << whole.out.size() << " bytes of " << body.size();

  // Cut midway: the failure reads and exits as it does where the whole body is needed first (a
  // table; json and yaml put errors in an envelope of their own); raw output has written what
  // arrived.
  respond(R"(,"cut_after":100000)");
  RunResult cutRaw = vorn({"health", "hello", "-o", "raw"});
  // The rule is set again so that the table run meets the same cut at 100000 bytes as the raw run
  // did.
  respond(R"(,"cut_after":100000)");
  RunResult cutTable = vorn({"health", "hello", "-o", "table"});
  EXPECT_NE(cutRaw.exitCode, 0);
  EXPECT_EQ(cutRaw.exitCode, cutTable.exitCode);
  EXPECT_NE(cutRaw.err, "");
  EXPECT_EQ(cutRaw.err, cutTable.err);
  EXPECT_EQ(cutTable.out, "");
  EXPECT_TRUE(cutRaw.out == body.substr(0, 100000)) << cutRaw.out.size() << " bytes";
}

}  // namespace
}  // namespace ferno::e2e
