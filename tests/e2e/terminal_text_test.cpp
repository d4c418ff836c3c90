// Text from the server on a person's terminal: control characters show escaped in status lines,
// tables and error messages, while `-o json` and `-o raw` keep the answer exact.
#include "tests/e2e/terminal_run.h"
#include "tests/e2e/vorn_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ferno::e2e {
namespace {

// A window-title change, a screen clear and an 8-bit CSI: the bytes, inside a JSON string (where
// the C1 control may stand as it is), as JSON output writes them, and as a terminal is shown them.
const std::string kHostileBytes = "\x1b]0;owned\x07\x1b[2J\xc2\x9b" "31m";
const std::string kHostileJSON = R"(\u001b]0;owned\u0007\u001b[2J)" "\xc2\x9b" "31m";
const std::string kHostileShown = R"(\x1b]0;owned\a\x1b[2J\u009b31m)";

bool hasControlBytes(const std::string& text) {
  return text.find('\x1b') != std::string::npos || text.find('\x07') != std::string::npos ||
         text.find("\xc2\x9b") != std::string::npos;
}

class TerminalTextTest : public VornTest {
 protected:
  // The next call of `path` answers `status` with exactly these bytes.
  static void canned(const std::string& path, int status, const std::string& body,
                     const std::string& contentType = "application/json") {
    rapidjson::Document rule(rapidjson::kObjectType);
    auto& a = rule.GetAllocator();
    rule.AddMember("status", status, a);
    rule.AddMember("path", rapidjson::Value(path.c_str(), a), a);
    rule.AddMember("body", rapidjson::Value(body.c_str(), static_cast<rapidjson::SizeType>(body.size()), a), a);
    rule.AddMember("content_type", rapidjson::Value(contentType.c_str(), a), a);
    gateway().control("POST", "respond", compact(rule));
  }
};

TEST_F(TerminalTextTest, LoginAndStatusShowTheServerVersionEscaped) {
  TempDir configDir;
  canned("/hello", 200, R"({"status":"pass","version":")" + kHostileJSON + R"("})");
  RunResult login = runVorn({"auth", "login", "--hostname", gateway().baseUrl(), "--with-token"},
                            isolatedRun(configDir.path(), home(), gateway().token() + "\n"));
  ASSERT_EQ(login.exitCode, 0) << login.err;
  EXPECT_TRUE(login.err.starts_with("✓ Authenticated as " + kHostileShown + "\n✓ Logged in to ")) << login.err;
  EXPECT_FALSE(hasControlBytes(login.err)) << login.err;

  RunResult status = runVorn({"auth", "status"}, isolatedRun(configDir.path(), home()));
  ASSERT_EQ(status.exitCode, 0) << status.err;
  EXPECT_NE(status.out.find("\n  ✓ Logged in as " + kHostileShown + "\n"), std::string::npos) << status.out;
  EXPECT_FALSE(hasControlBytes(status.out)) << status.out;
}

TEST_F(TerminalTextTest, TableCellsAreEscapedAndJsonAndRawStayExact) {
  const std::string body = R"([{"id":"k1","name":")" + kHostileJSON + R"("}])";
  struct Case {
    std::string format, out;
  } cases[] = {
      {"table", "NAME" + std::string(kHostileShown.size() - 2, ' ') + "ID\n" + kHostileShown + "  k1\n"},
      {"json", "[\n  {\n    \"id\": \"k1\",\n    \"name\": \"" + kHostileJSON + "\"\n  }\n]\n"},
      {"raw", body},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    gateway().reset();
    canned("/hello", 200, body);
    RunResult result = vorn({"health", "hello", "-o", c.format});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

// An answer that is not JSON is shown as it came, except to a person: on a terminal every format but
// raw escapes its control characters (line feeds and tabs stay); on a pipe all formats keep its bytes.
TEST_F(TerminalTextTest, NonJSONAnswersAreEscapedOnATerminalOnly) {
  const std::string text = "pong " + kHostileBytes + "\r\nnext\tline\rover\n";
  const std::string shown = "pong " + kHostileShown + "\r\nnext\tline\\rover\n";
  const std::string nulTrailed("[1]\0[2]", 7);  // one document, then more data: not JSON
  struct Case {
    std::string format, body, onTerminal;
  } cases[] = {
      {"table", text, shown},
      {"json", text, shown},
      {"yaml", text, shown},
      {"raw", text, text},
      {"json", nulTrailed, "[1]\\x00[2]"},
      {"raw", nulTrailed, nulTrailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + " " + testing::PrintToString(c.body));
    const Args args = {"health", "hello", "-o", c.format};
    gateway().reset();
    canned("/hello", 200, c.body, "text/plain");
    std::string piped, terminal;
    EXPECT_EQ(runWithTerminal(args, isolatedRun(config(), home()), TerminalSide::Stdout, piped, terminal), 0) << piped;
    EXPECT_EQ(terminal, c.onTerminal);
    EXPECT_EQ(piped, "");
    gateway().reset();
    canned("/hello", 200, c.body, "text/plain");
    RunResult onPipe = vorn(args);
    EXPECT_EQ(onPipe.exitCode, 0) << onPipe.err;
    EXPECT_EQ(onPipe.out, c.body);
  }
}

TEST_F(TerminalTextTest, ErrorBodiesAreEscapedInTheMessageAndExactInTheEnvelope) {
  for (const std::string format : {"table", "json"}) {
    SCOPED_TRACE(format);
    gateway().reset();
    canned("/hello", 418, "teapot " + kHostileBytes, "text/plain");
    RunResult result = vorn({"health", "hello", "-o", format});
    EXPECT_EQ(result.exitCode, 3);
    const std::string prefix = "GET " + url("/hello") + ": HTTP 418: teapot ";
    EXPECT_EQ(result.err, format == "json" ? "{\n  \"error\": {\n    \"code\": \"api_error\",\n    \"message\": \"" + prefix +
                                                 kHostileJSON + "\"\n  }\n}\n"
                                           : "Error: " + prefix + kHostileShown + "\n");
  }
}

}  // namespace
}  // namespace ferno::e2e
