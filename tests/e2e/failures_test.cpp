// How vorn fails: exit statuses, the error line or JSON envelope on standard error, and which
// mistakes are caught before anything is sent.
#include "tests/e2e/vorn_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

// Takes args by value, so the caller's list stays as it was and a case can be run again with other
// flags. The order is kept: with({"-o", "json"}, c.args) puts the format in front of the command,
// with(c.args, {"-o", format}) puts it behind.
Args with(Args args, const Args& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A JSON string literal as the error envelope writes it: HTML characters escaped too.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// The layout is part of what is tested, as results are compared with this text byte for byte:
// two-space indent, code before message, a newline at the end. Both values go through quoted, so
// callers pass them unescaped.
std::string envelope(const std::string& code, const std::string& message) {
  return "{\n  \"error\": {\n    \"code\": " + quoted(code) + ",\n    \"message\": " + quoted(message) + "\n  }\n}\n";
}

// Kept without the "Error: " prefix so that it serves both the text line and the JSON envelope.
const std::string kNotLoggedIn =
    "not logged in to any vorn host; run `vorn auth login` to authenticate: not authenticated";

class FailureTest : public VornTest {};

// Every one of these is refused by vorn itself: status 1, one error line, no usage text, and the
// gateway never hears of it.
TEST_F(FailureTest, MistakesAreRejectedBeforeAnyRequest) {
  struct Case {
    Args args;
    std::string message;  // "" when only the start ("Error: ") is fixed
  };
  // The missing-file and bad-page cases leave the message empty, so only their shape is checked.
  // Every other case pins the whole text, including the spelling of the flag: "api-id" in one
  // command and "api_id" in another.
  const Case cases[] = {
      {{"keys", "create-custom-key", "--set", "rate=5"}, R"(required flag(s) "key-id" not set)"},
      {{"oauth", "get-o-auth-client"}, R"(required flag(s) "api-id", "key-name" not set)"},
      {{"oauth", "invalidate-o-auth-refresh", "--key-name", "client-1"}, R"(required flag(s) "api_id" not set)"},
      {{"oauth", "purge-lapsed-o-auth-tokens", "--dry-run"}, R"(required flag(s) "scope" not set)"},
      {{"certs", "list-certs", "--mode", "full"}, R"(invalid value "full" for --mode: must be one of detailed)"},
      {{"oauth", "purge-lapsed-o-auth-tokens", "--scope", "all"},
       R"(invalid value "all" for --scope: must be one of lapsed)"},
      {{"keys", "update-key", "--key-id", "k1", "--suppress_reset", "2", "--set", "rate=1"},
       R"(invalid value "2" for --suppress_reset: must be one of 1)"},
      {{"vorn", "list-apis-oas", "--mode", "Public"}, R"(invalid value "Public" for --mode: must be one of public)"},
      {{"certs", "add-cert", "--set", "pem=x"},
       "request body media type text/plain requires --file; --set and --set-str only support JSON request bodies"},
      {{"oauth", "revoke-all-tokens", "--set-str", "client_id=client-1"},
       "request body media type application/x-www-form-urlencoded requires --file; --set and --set-str only support "
       "JSON request bodies"},
      {{"keys", "create-key", "--set", "meta_data=1", "--set", "meta_data.a=2"},
       "conflicting --set: meta_data is not an object"},
      {{"keys", "create-key", "--set", "tags=x", "--set", "tags[0]=y"}, "conflicting --set: tags is not an array"},
      {{"keys", "create-key", "--set", "alias"}, R"(invalid --set "alias" (expected key=value))"},
      {{"keys", "create-key", "--set-str", "=5"}, R"(invalid --set-str "=5" (empty key))"},
      {{"keys", "create-key", "--file", "/nonexistent/vorn-e2e/key.json"}, ""},
      {{"oauth", "get-o-auth-client-tokens", "--api-id", "httpbin", "--key-name", "client-1", "--page", "two"}, ""},
      {{"keys", "get-key", "--key-id", "k1", "--bogus"}, "unknown flag: --bogus"},
      {{"nosuch"}, R"(unknown command "nosuch" for "vorn")"},
  };
  // Each case runs twice, once for the text line and once for the JSON envelope, and both runs
  // must end with status 1 and an empty standard output.
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    RunResult text = vorn(c.args);
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_EQ(text.out, "");
    if (c.message.empty()) {
      EXPECT_TRUE(text.err.starts_with("Error: ")) << text.err;
      // The first newline must also be the last character. On empty output both sides would be the
      // largest size_t and compare equal, so it is the starts_with check above that rejects an
      // empty error.
      EXPECT_EQ(text.err.find('\n'), text.err.size() - 1) << text.err;  // one line, no usage
    } else {
      EXPECT_EQ(text.err, "Error: " + c.message + "\n");
    }

    // First, so that the format is known even when parsing stops at the mistake.
    RunResult json = vorn(with({"-o", "json"}, c.args));
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.out, "");
    auto doc = parseJson(json.err);
    // Fatal, because the next line indexes doc["error"]. It ends the whole test, so the cases
    // after a failing one are not run.
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("error")) << json.err;
    EXPECT_EQ(member(doc["error"], "code"), "general");
    if (!c.message.empty()) {
      EXPECT_EQ(json.err, envelope("general", c.message));
    }
    // One check covers both runs. The loop does not reset the gateway, so when several cases fail
    // here, look at the first one.
    EXPECT_EQ(logged().Size(), 0u) << compact(logged());
  }
}

TEST_F(FailureTest, ApiErrorsShowMethodUrlStatusAndBody) {
  // Longer than the 200 bytes that vorn shows: of these 300 characters the expected message keeps
  // 200, followed by the three UTF-8 bytes of an ellipsis.
  const std::string longBody(300, 'x');
  struct Case {
    Args args;
    std::string respond;  // a canned answer to install first, or ""
    std::string message;
  };
  // Messages hold the URL as it was sent, so the id a/b appears as a%2Fb and stays one path
  // segment. The last case has HTML characters in its body: they are shown as they are in the text
  // line and escaped in the envelope.
  const Case cases[] = {
      {{"keys", "get-key", "--key-id", "nope"}, "",
       "GET " + url("/vorn/keys/nope") + R"(: HTTP 404: {"status":"error","message":"Key not found"})"},
      {{"keys", "get-key", "--key-id", "nope", "--hashed"}, "",
       "GET " + url("/vorn/keys/nope?hashed=true") + R"(: HTTP 404: {"status":"error","message":"Key not found"})"},
      {{"policies", "delete-policy", "--pol-id", "a/b"}, "",
       "DELETE " + url("/vorn/policies/a%2Fb") + R"(: HTTP 404: {"status":"error","message":"Policy not found"})"},
      {{"keys", "create-custom-key", "--key-id", "k1"}, "",
       "POST " + url("/vorn/keys/k1") + R"(: HTTP 409: {"status":"error","message":"Key already exists"})"},
      // Long bodies are cut after 200 bytes; blank ones leave the status and a colon.
      {{"keys", "create-key", "--set", "rate=1"},
       R"({"status":400,"path":"/vorn/keys/create","body":")" + longBody + R"("})",
       "POST " + url("/vorn/keys/create") + ": HTTP 400: " + std::string(200, 'x') + "\xE2\x80\xA6"},
      {{"keys", "create-key", "--set", "rate=1"}, R"({"status":400,"path":"/vorn/keys/create","body":" \n "})",
       "POST " + url("/vorn/keys/create") + ": HTTP 400: "},
      {{"health", "hello"}, R"({"status":418,"body":"<b>teapot</b> & co"})",
       "GET " + url("/hello") + ": HTTP 418: <b>teapot</b> & co"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    // Only json changes how an error is written; the other three formats must all give the same
    // text line.
    for (const std::string format : {"table", "yaml", "raw", "json"}) {
      SCOPED_TRACE(format);
      // The request count below is for a single run, so the log has to start empty. The canned
      // answer is installed after the reset, and again for each format.
      gateway().reset();
      if (!c.respond.empty()) gateway().control("POST", "respond", c.respond);
      RunResult result = vorn(with(c.args, {"-o", format}));
      // Status 3 stands for an error answer from the API, whichever HTTP status it carried, as
      // against 1 for mistakes vorn finds itself.
      EXPECT_EQ(result.exitCode, 3);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, format == "json" ? envelope("api_error", c.message) : "Error: " + c.message + "\n");
      EXPECT_EQ(logged().Size(), 1u);  // a 4xx is never retried
    }
  }
}

TEST_F(FailureTest, ExitStatusesAndEnvelopes) {
  TempDir emptyConfig;
  TempDir closedConfig;
  // Declared outside the block because the address must outlive the gateway that supplied it.
  std::string closedUrl;
  {
    Gateway gone;  // its port is free again once it stops
    closedUrl = gone.baseUrl();
  }
  // Nothing listens at closedUrl any more, yet the login has to succeed to leave a stored host
  // behind, hence --skip-validate. The later request then fails on the connection and not on a
  // missing credential.
  RunResult stored = runVorn({"auth", "login", "--hostname", closedUrl, "--with-token", "--skip-validate"},
                             isolatedRun(closedConfig.path(), home(), "test-token\n"));
  ASSERT_EQ(stored.exitCode, 0) << stored.err;

  struct Case {
    std::string name;
    Args args;
    const TempDir* config;  // nullptr: the suite's, logged in to the gateway
    int exitCode;
    std::string code;
    std::string message;  // the whole message, or its start when `prefixOnly`
    // Set only for the refused connection, where the text after the URL and colon is left open.
    bool prefixOnly = false;
  };
  // The first two cases use the same empty configuration but differ in status: with no host named
  // the result is 4 and not_authenticated, while naming a host that is not stored gives 1 and
  // general.
  const Case cases[] = {
      {"no stored host", {"keys", "get-key", "--key-id", "k1"}, &emptyConfig, 4, "not_authenticated", kNotLoggedIn},
      {"host not stored",
       {"keys", "get-key", "--key-id", "k1", "--hostname", gateway().baseUrl()},
       &emptyConfig,
       1,
       "general",
       "not authenticated to " + gateway().baseUrl() + " (run: vorn auth login --hostname " + gateway().baseUrl() + ")"},
      {"api error", {"keys", "delete-key", "--key-id", "nope"}, nullptr, 3, "api_error",
       "DELETE " + url("/vorn/keys/nope") + R"(: HTTP 404: {"status":"error","message":"Key not found"})"},
      {"connection refused", {"keys", "get-key", "--key-id", "k1"}, &closedConfig, 1, "general",
       "GET " + closedUrl + "/vorn/keys/k1: ", true},
      {"bad output format", {"keys", "get-key", "--key-id", "k1", "-o", "JSON"}, nullptr, 1, "general",
       "unknown output format: JSON (supported: table|json|yaml|raw)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gateway().reset();
    // Picks the configuration for both runs of a case, so the JSON and the text result come from
    // the same setup.
    auto run = [&](const Args& args) {
      return c.config == nullptr ? vorn(args) : runVorn(args, isolatedRun(c.config->path(), home()));
    };
    // True only for the bad format case. It runs unchanged, since adding "-o json" would put a
    // second format beside the one under test.
    bool explicitFormat = std::find(c.args.begin(), c.args.end(), "-o") != c.args.end();
    RunResult json = run(explicitFormat ? c.args : with(c.args, {"-o", "json"}));
    EXPECT_EQ(json.exitCode, c.exitCode);
    EXPECT_EQ(json.out, "");
    if (explicitFormat) {  // a format other than exactly "json" gives the text line
      EXPECT_EQ(json.err, "Error: " + c.message + "\n");
    } else if (c.prefixOnly) {
      auto doc = parseJson(json.err);
      ASSERT_TRUE(doc.IsObject() && doc.HasMember("error")) << json.err;
      EXPECT_EQ(member(doc["error"], "code"), c.code);
      EXPECT_TRUE(member(doc["error"], "message").starts_with(c.message)) << json.err;
    } else {
      EXPECT_EQ(json.err, envelope(c.code, c.message));
    }

    RunResult text = run(c.args);
    EXPECT_EQ(text.exitCode, c.exitCode);
    EXPECT_EQ(text.out, "");
    // A prefix check fits every case, including the one whose message has an open end. The exact
    // wording of the others is already pinned by the JSON run.
    EXPECT_TRUE(text.err.starts_with("Error: " + c.message)) << text.err;
  }

  // The example envelope, byte for byte.
  RunResult none = runVorn({"keys", "get-key", "--key-id", "k1", "-o", "json"}, isolatedRun(emptyConfig.path(), home()));
  // Written out without envelope() or quoted(), so a mistake in those helpers cannot hide behind
  // an expectation built with them.
  EXPECT_EQ(none.err,
            "{\n"
            "  \"error\": {\n"
            "    \"code\": \"not_authenticated\",\n"
            "    \"message\": \"not logged in to any vorn host; run `vorn auth login` to authenticate: not "
            "authenticated\"\n"
            "  }\n"
            "}\n");
}

TEST_F(FailureTest, NoCredentialMeansNoRequest) {
  TempDir emptyConfig;
  RunResult result = runVorn({"keys", "get-key", "--key-id", "k1"}, isolatedRun(emptyConfig.path(), home()));
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_EQ(result.err, "Error: " + kNotLoggedIn + "\n");
  EXPECT_EQ(logged().Size(), 0u);
  // The configuration has its own folder outside HOME, so even a failing run has no reason to
  // create .config there.
  EXPECT_FALSE(std::filesystem::exists(home() / ".config")) << "vorn wrote under HOME";
}

// A create with a format that cannot be shown would make a key whose id nobody sees.
TEST_F(FailureTest, UnknownOutputFormatSendsNothing) {
  gateway().reset();
  // Apart from the format the command is complete, so the empty log shows that the format is
  // checked before the request goes out.
  RunResult result = vorn({"keys", "create-key", "--set", "alias=x", "-o", "xml"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Error: unknown output format: xml (supported: table|json|yaml|raw)\n");
  EXPECT_EQ(logged().Size(), 0u);
}

TEST_F(FailureTest, HostComesFromTheFlagThenTheVariableThenTheOnlyStoredHost) {
  const std::string ours = gateway().baseUrl();
  // Never contacted: no credential is stored for this address, so choosing it ends in the "not
  // authenticated to" error. That error is how a case shows that the variable was preferred to the
  // stored host.
  const std::string elsewhere = "http://127.0.0.1:1";
  TempDir twoHosts;
  // Our gateway is stored first and b.test second, yet the expected error lists b.test first: the
  // list does not follow the order of the logins.
  for (const std::string& host : {ours, std::string("b.test")}) {
    RunResult stored = runVorn({"auth", "login", "--hostname", host, "--with-token", "--skip-validate"},
                               isolatedRun(twoHosts.path(), home(), "test-token\n"));
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
  }
  struct Case {
    std::string name;
    const TempDir* config;  // nullptr: the suite's, with our gateway as its only host
    std::string variable;   // VORN_HOST, or "" for unset
    Args flags;
    int exitCode;
    std::string error;
  };
  const Case cases[] = {
      {"the only stored host", nullptr, "", {}, 0, ""},
      {"the variable wins over the stored host", nullptr, elsewhere, {}, 1,
       "not authenticated to " + elsewhere + " (run: vorn auth login --hostname " + elsewhere + ")"},
      {"the flag wins over the variable", nullptr, elsewhere, {"--hostname", ours}, 0, ""},
      {"two stored hosts need a choice", &twoHosts, "", {}, 1,
       "multiple hosts configured ([b.test " + ours + "]); specify --hostname or $VORN_HOST"},
      {"two stored hosts and the flag", &twoHosts, "", {"--hostname", ours}, 0, ""},
      {"two stored hosts and the variable", &twoHosts, ours, {}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gateway().reset();
    RunOptions options = isolatedRun(c.config == nullptr ? config() : c.config->path(), home());
    // An empty variable is not passed on at all, so those cases do not depend on how vorn treats
    // an empty VORN_HOST.
    if (!c.variable.empty()) options.env["VORN_HOST"] = c.variable;
    RunResult result = runVorn(with({"health", "hello", "-o", "json"}, c.flags), options);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // A successful case must reach our gateway exactly once, which proves which host was chosen; a
    // refused one must send nothing.
    EXPECT_EQ(logged().Size(), c.exitCode == 0 ? 1u : 0u);
    if (c.exitCode == 0) {
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(loggedHeader(logged()[0], "Authorization"), "Bearer test-token");
    } else {
      EXPECT_EQ(result.err, envelope("general", c.error));
    }
  }
}

// Retries are counted, never timed: an unsafe method or a status that is not transient gets one
// attempt; a GET answered 503 once is repeated once.
TEST_F(FailureTest, OnlyTransientAnswersToSafeMethodsAreRetried) {
  struct Case {
    Args args;
    std::string path;
    int status;
    int exitCode;
    unsigned requests;
  };
  // The first two cases answer a POST and a DELETE with 503 and 502 and expect one request, so the
  // method alone rules out a repeat. The next two are GETs with 400 and 501, ruled out by status.
  // Only the GET with 503 gets a second request, and it ends with status 0.
  const Case cases[] = {
      {{"keys", "create-key", "--set", "rate=1"}, "/vorn/keys/create", 503, 3, 1},
      {{"keys", "delete-key", "--key-id", "k2"}, "/vorn/keys/k2", 502, 3, 1},
      {{"keys", "get-key", "--key-id", "k1"}, "/vorn/keys/k1", 400, 3, 1},
      {{"keys", "get-key", "--key-id", "k1"}, "/vorn/keys/k1", 501, 3, 1},
      {{"keys", "get-key", "--key-id", "k1"}, "/vorn/keys/k1", 503, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args) + " answered " + std::to_string(c.status));
    gateway().reset();
    // Only one failure is queued for the path, so a repeated request gets the normal answer. The
    // "0" comes back as the Retry-After value in the debug line below.
    gateway().failNext(c.status, 1, c.path, "0");
    // The retry notice is looked for on standard error, so --debug is passed in every case,
    // including those that must not show one.
    RunResult result = vorn(with(c.args, {"--debug"}));
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    auto log = logged();
    // Fatal, because the entries are indexed below: log[0] in every case and log[1] when a second
    // request is expected.
    ASSERT_EQ(log.Size(), c.requests) << compact(log);
    EXPECT_EQ(log[0]["status"].GetInt(), c.status);
    if (c.requests > 1) {
      EXPECT_EQ(log[1]["status"].GetInt(), 200);
      // The wait is one second although Retry-After is 0, so this case takes about that long.
      // "1/3" marks the first of at most three retries.
      EXPECT_NE(result.err.find("[retry 1/3] 503 Service Unavailable - waiting 1s (Retry-After=0)\n"),
                std::string::npos)
          << result.err;
    } else {
      EXPECT_EQ(result.err.find("[retry"), std::string::npos) << result.err;
    }
  }
}

}  // namespace
}  // namespace ferno::e2e
