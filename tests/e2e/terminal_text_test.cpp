// Text from the server on a person's terminal: control characters show escaped in status lines,
// tables and error messages, while `-o json` and `-o raw` keep the answer exact.
#include "tests/e2e/terminal_run.h"
#include "tests/e2e/vorn_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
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

// Colour for a person: on a terminal unless NO_COLOR says otherwise (an empty value does not), on a
// pipe only with CLICOLOR_FORCE; what a pipe receives without it is the plain text.
TEST_F(TerminalTextTest, OutputIsColouredOnATerminalOrWhenForced) {
  const std::string body = R"([{"id":"k1","rate":5}])";
  const std::string key = "\x1b[1;34m\"id\"\x1b[0m: \x1b[32m\"k1\"\x1b[0m";
  const std::string plainJSON = "[\n  {\n    \"id\": \"k1\",\n    \"rate\": 5\n  }\n]\n";
  struct Case {
    std::string name;
    bool terminal;
    std::map<std::string, std::string> env;
    bool coloured;
  } cases[] = {
      {"terminal", true, {}, true},
      {"terminal NO_COLOR=1", true, {{"NO_COLOR", "1"}}, false},
      {"terminal NO_COLOR empty", true, {{"NO_COLOR", ""}}, true},
      {"terminal CLICOLOR=0", true, {{"CLICOLOR", "0"}}, false},
      {"pipe", false, {}, false},
      {"pipe CLICOLOR_FORCE=1", false, {{"CLICOLOR_FORCE", "1"}}, true},
      {"pipe CLICOLOR_FORCE=0", false, {{"CLICOLOR_FORCE", "0"}}, false},
      {"pipe forced, NO_COLOR=1", false, {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options = isolatedRun(config(), home());
    for (const auto& [name, value] : c.env) options.env[name] = value;
    for (const std::string format : {"json", "yaml", "table"}) {
      SCOPED_TRACE(format);
      gateway().reset();
      canned("/hello", 200, body);
      std::string out, piped;
      const Args args = {"health", "hello", "-o", format};
      if (c.terminal) {
        ASSERT_EQ(runWithTerminal(args, options, TerminalSide::Stdout, piped, out), 0) << piped;
      } else {
        RunResult result = runVorn(args, options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        out = result.out;
      }
      const std::string expected = format == "json"   ? key
                                   : format == "yaml" ? "\x1b[1;34mid\x1b[0m: \x1b[32mk1\x1b[0m"
                                                      : "\x1b[1mID  RATE\x1b[0m\nk1  5\n";
      if (c.coloured) {
        EXPECT_NE(out.find(expected), std::string::npos) << out;
      } else {
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
      }
      if (format == "json" && !c.coloured) {
        EXPECT_EQ(out, plainJSON);
      }
    }
  }
}

TEST_F(TerminalTextTest, ErrorLabelAndCheckMarksAreColouredOnATerminalOnly) {
  canned("/hello", 418, "teapot", "text/plain");
  std::string piped, terminal;
  EXPECT_EQ(runWithTerminal({"health", "hello"}, isolatedRun(config(), home()), TerminalSide::Stderr, piped, terminal), 3);
  EXPECT_TRUE(terminal.starts_with("\x1b[31mError:\x1b[0m GET ")) << terminal;
  gateway().reset();
  canned("/hello", 418, "teapot", "text/plain");
  RunResult onPipe = vorn({"health", "hello"});
  EXPECT_TRUE(onPipe.err.starts_with("Error: GET ")) << onPipe.err;

  piped.clear();
  terminal.clear();
  EXPECT_EQ(runWithTerminal({"auth", "status"}, isolatedRun(config(), home()), TerminalSide::Stdout, piped, terminal), 0);
  EXPECT_NE(terminal.find("\n  \x1b[32m✓\x1b[0m Logged in as "), std::string::npos) << terminal;
  RunResult status = vorn({"auth", "status"});
  EXPECT_NE(status.out.find("\n  ✓ Logged in as "), std::string::npos) << status.out;
  EXPECT_EQ(status.out.find('\x1b'), std::string::npos) << status.out;
}

// Output on a terminal goes through the pager command line, run by the shell; on a pipe, with paging
// off, or when the pager's program is missing it is written directly.
TEST_F(TerminalTextTest, OutputOnATerminalGoesThroughThePager) {
  const std::string body = R"([{"id":"k1"}])";
  const std::string plain = "ID\nk1\n";
  struct Case {
    std::string name;
    bool terminal;
    std::map<std::string, std::optional<std::string>> env;
    std::string out;
  } cases[] = {
      {"VORN_PAGER", true, {{"VORN_PAGER", "sed 's/^/paged: /'"}}, "paged: ID\npaged: k1\n"},
      {"PAGER", true, {{"VORN_PAGER", std::nullopt}, {"PAGER", "sed 's/^/p: /'"}}, "p: ID\np: k1\n"},
      {"VORN_PAGER wins", true, {{"VORN_PAGER", "sed 's/^/v: /'"}, {"PAGER", "false"}}, "v: ID\nv: k1\n"},
      {"git's LESS and LV", true, {{"VORN_PAGER", "echo \"$LESS $LV\"; cat >/dev/null"}, {"LESS", std::nullopt}, {"LV", std::nullopt}}, "FRX -c\n"},
      {"the user's LESS", true, {{"VORN_PAGER", "echo \"$LESS\"; cat >/dev/null"}, {"LESS", "S"}}, "S\n"},
      {"cat is off", true, {{"VORN_PAGER", "cat"}}, plain},
      {"empty is off", true, {{"VORN_PAGER", ""}, {"PAGER", "sed 's/^/p: /'"}}, plain},
      {"missing program", true, {{"VORN_PAGER", "no-such-pager-program -x"}}, plain},
      {"pipe", false, {{"VORN_PAGER", "sed 's/^/paged: /'"}}, plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options = isolatedRun(config(), home());
    for (const auto& [name, value] : c.env) options.env[name] = value;
    options.env["NO_COLOR"] = "1";
    gateway().reset();
    canned("/hello", 200, body);
    const Args args = {"health", "hello"};
    if (c.terminal) {
      std::string piped, terminal;
      EXPECT_EQ(runWithTerminal(args, options, TerminalSide::Stdout, piped, terminal), 0) << piped;
      EXPECT_EQ(terminal, c.out);
      EXPECT_EQ(piped, "");
    } else {
      RunResult result = runVorn(args, options);
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_EQ(result.out, c.out);
    }
  }
  // The catalog, long as it is, too.
  RunOptions options = isolatedRun(config(), home());
  options.env["VORN_PAGER"] = "sed 's/^/paged: /'";
  for (const Args& args : {Args{"commands"}, Args{"commands", "--json"}}) {
    SCOPED_TRACE(joined(args));
    std::string piped, terminal;
    EXPECT_EQ(runWithTerminal(args, options, TerminalSide::Stdout, piped, terminal), 0) << piped;
    EXPECT_TRUE(terminal.starts_with("paged: ")) << terminal.substr(0, 200);
    EXPECT_EQ(terminal.find("\n", terminal.size() - 1), terminal.size() - 1);
    EXPECT_EQ(terminal.find("\n") + 1, terminal.find("paged: ", 1));
  }
}

// A person who quits the pager before the end has not made the command fail: no broken-pipe
// message, exit status 0; the colour was chosen for the terminal behind the pager.
TEST_F(TerminalTextTest, APagerQuitEarlyEndsTheCommandCleanly) {
  std::string body = "[";
  for (int i = 0; i < 20000; ++i) body += (i ? "," : "") + std::string(R"({"id":"key-number-)") + std::to_string(i) + "\"}";
  body += "]";
  for (const std::string format : {"table", "json", "yaml"}) {
    SCOPED_TRACE(format);
    RunOptions options = isolatedRun(config(), home());
    options.env["VORN_PAGER"] = "head -c 200";
    gateway().reset();
    canned("/hello", 200, body);
    std::string piped, terminal;
    EXPECT_EQ(runWithTerminal({"health", "hello", "-o", format}, options, TerminalSide::Stdout, piped, terminal), 0);
    EXPECT_EQ(piped, "");
    EXPECT_EQ(terminal.size(), 200u);
    EXPECT_NE(terminal.find('\x1b'), std::string::npos) << terminal;
  }
}

}  // namespace
}  // namespace ferno::e2e
