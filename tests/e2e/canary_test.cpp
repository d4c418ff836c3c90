// No secret on any screen: every kind of credential carries a canary, and every place where vorn
// writes for a person or an agent (the debug trace both ways, dry runs, error lines and envelopes,
// `auth status` as text and JSON, login, logout and switch lines, shell completion) is searched for
// it. Each case also proves that the secret was really in play, so that a case that stopped using it
// fails. Credentials come from the hosts file, from VORN_TOKEN and from the OS keyring (the test runs
// beside a private Secret Service); for keyring entries the hosts file must hold no secret either.
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/keyring.h"
#include "tests/e2e/vorn_fixture.h"

namespace ferno::e2e {
namespace {

// Every secret starts with "CANARY", so one search finds any of them in plain form. The middle
// part tells in a failure message which one leaked. All end in "7f3a" because some screens may
// show the last four characters: "****7f3a" is allowed and does not contain the search word. The
// user name has no canary, as it may be shown.
const std::string kBearer = "CANARY-bearer-7f3a";
const std::string kApiKey = "CANARY-apikey-7f3a";
const std::string kBasicUser = "alice";
const std::string kBasic = "CANARY-basic-7f3a";
const std::string kAccess = "CANARY-access-7f3a";
const std::string kRefresh = "CANARY-refresh-7f3a";
const std::string kNewAccess = "CANARY-newaccess-7f3a";
const std::string kNewRefresh = "CANARY-newrefresh-7f3a";
const std::string kClientSecret = "CANARY-client-7f3a";
const std::string kUserInfo = "CANARY-userinfo-7f3a";
const std::string kEnvToken = "CANARY-envtoken-7f3a";
// A header name with no secret-sounding word in it: only its use for the API key hides it.
const std::string kKeyHeader = "X-Gw-Pass";

std::string base64(const std::string& text) {
  // Base64 writes 4 characters for every 3 bytes begun, and EVP_EncodeBlock adds a terminating
  // NUL, hence the extra 1. For 4 bytes of text this is 4 * ((4 + 2) / 3) + 1 = 9.
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // The returned length leaves out the NUL, so this cuts it off. Otherwise the string would end in
  // a zero byte and no search for it would match.
  out.resize(n);
  return out;
}

// Every form in which a canary could reach a screen: as stored, and as HTTP Basic carries it.
std::vector<std::string> forbidden() {
  // Encoding hides the word "CANARY", so the two user and password pairs that can travel as HTTP
  // Basic are listed in encoded form too. A new Basic credential in the table needs its own entry
  // here, or its encoded form could leak unnoticed.
  return {"CANARY", base64(kBasicUser + ":" + kBasic), base64("u:" + kUserInfo)};
}

std::string oauthVornPath() { return VORN_E2E_OAUTH_VORN_BIN; }

// The host name with a user name and password in it, as a user might store it.
std::string withUserInfo(const Gateway& gateway) { return "http://u:" + kUserInfo + "@" + gateway.host(); }

// One run of vorn with all that surrounds it: the hosts file, the gateway's behaviour, the
// arguments, and what must and must not be seen afterwards. The constructor takes the fields in
// the order the table rows write them. The environment token and the keyring entries are not among
// its parameters; withEnvToken and inKeyring add them to a finished case.
struct Case {
  Case(std::string name, std::vector<std::pair<std::string, std::string>> hosts, std::string gatewayConfig,
       std::vector<std::string> canned, Args args, int exitCode, std::string sentNeedle, std::vector<std::string> shown,
       bool oauthBuild = false, std::string stdinText = "", bool echoAllowedOnStdout = false)
      : name(std::move(name)), hosts(std::move(hosts)), gatewayConfig(std::move(gatewayConfig)),
        canned(std::move(canned)), args(std::move(args)), exitCode(exitCode), sentNeedle(std::move(sentNeedle)),
        shown(std::move(shown)), oauthBuild(oauthBuild), stdinText(std::move(stdinText)),
        echoAllowedOnStdout(echoAllowedOnStdout) {}

  std::string name;
  // hosts.yml: host name and the entry's YAML lines.
  std::vector<std::pair<std::string, std::string>> hosts;
  std::string gatewayConfig;         // POST /__control/config, or ""
  std::vector<std::string> canned;   // POST /__control/respond, in order
  Args args;
  int exitCode;
  std::string sentNeedle;            // some logged request holds this; "" when nothing may be sent
  std::vector<std::string> shown;    // each appears in the output: the secret's place is masked, not gone
  bool oauthBuild;                   // run the build whose manifest turns on OAuth login and refresh
  std::string stdinText;
  bool echoAllowedOnStdout;          // the answer itself holds the secret the user asked for
  std::string envToken{};            // VORN_TOKEN, when set
  // Secrets put in the keyring first (host, hosts-file key, secret); with any, or with --keyring in
  // the arguments, the hosts file must hold no canary afterwards.
  std::vector<std::vector<std::string>> keyring{};
};

// Works on its own copy and extends the name, so that a failure message tells this case from the
// one with the same name that uses a stored credential.
Case withEnvToken(Case c) {
  c.name += " (VORN_TOKEN)";
  c.envToken = kEnvToken;
  return c;
}

// Each inner list must hold three strings in the order host, hosts-file key, secret, because check
// reads them by index. The host must be written as in the hosts file of the case.
Case inKeyring(Case c, std::vector<std::vector<std::string>> secrets) {
  c.name += " (keyring)";
  c.keyring = std::move(secrets);
  return c;
}

// Removes every item of vorn's schema, so that no case sees another's secrets.
void clearKeyring() { testkit::runCommand("/usr/bin/env", {"secret-tool", "clear", "xdg:schema", "vorn"}); }

// Runs cases against one gateway shared by the whole suite. Each case gets fresh directories for
// configuration and home, and the gateway and keyring are emptied before it starts, so cases do
// not depend on their order.
class CanaryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gateway_ = new Gateway(); }
  static void TearDownTestSuite() {
    delete gateway_;
    gateway_ = nullptr;
  }
  static Gateway& gateway() { return *gateway_; }

  static void writeHosts(const std::filesystem::path& dir, const Case& c) {
    std::ofstream file(dir / "hosts.yml", std::ios::trunc);
    // Without hosts the file still holds an empty YAML map. check compares with this exact text
    // later.
    if (c.hosts.empty()) file << "{}\n";
    for (const auto& [host, lines] : c.hosts) {
      file << '"' << host << "\":\n";
      std::string rest = lines;
      // Splits the entry at newlines. For "a\nb" the first pass finds the newline at 1, writes "a"
      // and continues at 2; the second finds none, takes the end of the text, 3, writes "b" and
      // moves to 4, which ends the loop. An empty entry writes no line.
      for (std::size_t at = 0; at < rest.size();) {
        std::size_t end = rest.find('\n', at);
        if (end == std::string::npos) end = rest.size();
        file << "    " << rest.substr(at, end - at) << '\n';
        at = end + 1;
      }
    }
  }

  // Prepares the gateway, files and keyring, runs vorn once, then looks at four places: the hosts
  // file, the two output streams and the gateway's log. Most checks are EXPECT, so one case can
  // report several leaks. The ASSERT for storing a keyring secret ends this case only, and the
  // caller goes on with the next.
  void check(const Case& c) {
    SCOPED_TRACE(c.name + ": " + joined(c.args));
    // The reset must come before the configuration and canned answers below, which belong to this
    // case alone. It also empties the log that is searched at the end.
    gateway().reset();
    if (!c.gatewayConfig.empty()) gateway().control("POST", "config", c.gatewayConfig);
    for (const auto& rule : c.canned) gateway().control("POST", "respond", rule);

    TempDir config, home;
    writeHosts(config.path(), c);
    // Clearing comes before storing. In the other order the case's own secrets would be removed
    // and vorn would find none.
    clearKeyring();
    for (const auto& secret : c.keyring) ASSERT_TRUE(storeKeyringSecret(secret[0], secret[1], secret[2]));
    RunOptions options = isolatedRun(config.path(), home.path(), c.stdinText);
    if (!c.envToken.empty()) options.env["VORN_TOKEN"] = c.envToken;
    // Both builds get the same options. Only the OAuth build can refresh a token or log in with a
    // device code, so cases that expect such requests must set oauthBuild.
    RunResult result = c.oauthBuild ? testkit::runCommand(oauthVornPath(), c.args, options) : runVorn(c.args, options);
    // The file is read after the run, because vorn may have rewritten it by then, for example when
    // it stores refreshed tokens. Login cases have no keyring entries beforehand, so they are
    // recognised by their --keyring argument.
    if (!c.keyring.empty() || std::find(c.args.begin(), c.args.end(), "--keyring") != c.args.end()) {
      std::ifstream file(config.path() / "hosts.yml");
      const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // The empty map is allowed, as no host is left after a logout. If any entry remains, the
      // file must say that its secrets are in the keyring.
      if (text != "{}\n") {
        EXPECT_NE(text.find("secret_store: keyring"), std::string::npos) << text;
      }
      EXPECT_EQ(text.find("CANARY"), std::string::npos) << "hosts.yml:\n" << text;
    }

    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    for (const auto& secret : forbidden()) {
      // The exception covers standard output only. In "echoed answer debug" the user asked for an
      // answer that holds the token, so it may appear there, but the trace of the same answer on
      // standard error must be masked.
      if (!c.echoAllowedOnStdout) {
        EXPECT_EQ(result.out.find(secret), std::string::npos) << secret << " in:\n" << result.out;
      }
      EXPECT_EQ(result.err.find(secret), std::string::npos) << secret << " in:\n" << result.err;
    }
    // The two streams are joined, so this proves that the text was shown but not on which stream.
    // It guards against a run that passes the search above only because it printed nothing.
    for (const auto& text : c.shown) {
      EXPECT_NE((result.out + result.err).find(text), std::string::npos)
          << "expected " << text << " in:\n" << result.out << result.err;
    }
    // The log shows what reached the gateway. Finding the secret there proves that the silence on
    // screen comes from masking and not from an unused credential. An empty needle demands the
    // reverse: no request at all, which for the expired OAuth dry run also rules out a refresh.
    const std::string log = compact(gateway().requests());
    if (c.sentNeedle.empty()) {
      EXPECT_EQ(log, "[]");
    } else {
      EXPECT_NE(log.find(c.sentNeedle), std::string::npos) << "not sent: " << c.sentNeedle << "\n" << log;
    }
  }

 private:
  // Static, so that the static set-up functions can reach it; inline lets it be defined inside the
  // class. It is valid only between SetUpTestSuite and TearDownTestSuite.
  static inline Gateway* gateway_ = nullptr;
};

// Builds hosts-file entries, gateway settings and canned answers from the canaries, then combines
// them into one table of cases and runs each through check. In the table, exit code 3 goes with an
// error answer from the server, and 1 with a failure that vorn reports itself, such as an unknown
// host or a choice between several hosts.
TEST_F(CanaryTest, NoCredentialShowsAnywhere) {
  const std::string host = gateway().baseUrl();
  const std::string userInfoHost = withUserInfo(gateway());
  const std::string bearer = "oauth_token: " + kBearer;
  // Holds several YAML lines joined by newlines; writeHosts splits and indents them.
  const std::string apiKey = "auth_type: apikey\napi_key: " + kApiKey + "\napi_key_header: " + kKeyHeader;
  const std::string basic = "auth_type: basic\nbasic_user: " + kBasicUser + "\nbasic_password: " + kBasic;
  // Not expired: a 401 makes the refresh. Expired: refreshed before the request.
  const std::string oauth = "auth_type: bearer\noauth_token: " + kAccess + "\noauth_refresh_token: " + kRefresh;
  const std::string oauthExpired = oauth + "\noauth_expires_at: 1";
  const std::string plain = "oauth_token: test-token";

  // The raw strings are pieces of JSON placed around the secret: this one gives
  // {"token":"CANARY-bearer-7f3a"}. It tells the gateway which credential to accept. A case that
  // wants a 401 leaves the setting empty or names another credential, as "api key rejected
  // envelope" does with acceptBasic.
  const std::string acceptBearer = R"({"token":")" + kBearer + R"("})";
  const std::string acceptApiKey = R"({"token":")" + kApiKey + R"(","api_key_headers":[")" + kKeyHeader + R"("]})";
  const std::string acceptBasic = R"({"basic":")" + kBasicUser + ":" + kBasic + R"("})";
  const std::string acceptNewAccess = R"({"token":")" + kNewAccess + R"("})";
  const std::string acceptUserInfo = R"({"basic":"u:)" + kUserInfo + R"("})";
  // Goes with acceptNewAccess: the gateway refuses the stored access token, this answer hands out
  // the new one, and the repeated request is accepted. Both new tokens are canaries as well, so
  // tokens received during the run are searched for like stored ones.
  const std::string refreshed = R"({"status":200,"path":"/oauth/refresh","body":{"access_token":")" + kNewAccess +
                                R"(","refresh_token":")" + kNewRefresh + R"(","expires_in":3600}})";
  // A server that repeats the secrets it was sent, under names that say what they are.
  const std::string echo = R"({"token":")" + kBearer + R"(","api_key":")" + kApiKey + R"(","client_secret":")" +
                           kClientSecret + R"("})";
  // The echo text goes in without quotes, so the body is a JSON object and not a string. Its
  // member names are what the trace can go by when it masks the values.
  const std::string echoOk = R"({"status":200,"path":"/hello","headers":{"X-Echo-Token":")" + kBearer +
                             R"(","Set-Cookie":"session=)" + kBearer + R"("},"body":)" + echo + "}";
  const std::string echoError = R"({"status":400,"path":"/hello","headers":{"X-Echo-Token":")" + kBearer +
                                R"("},"body":)" + echo + "}";
  const std::string longBody(1500, 'd');
  // The key "nope" does not exist, so an accepted credential leads to a 404 and exit code 3. A
  // refused credential would give a 401 instead, which the expected "404 Not Found" tells apart.
  // The key "k1" below exists and serves the cases that should succeed.
  const Args get404 = {"keys", "get-key", "--key-id", "nope"};
  const Args get = {"keys", "get-key", "--key-id", "k1"};
  // Takes the base arguments by value and returns the longer copy, so get and get404 stay
  // unchanged from row to row.
  auto plus = [](Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const std::string bearerSent = "Bearer " + kBearer;
  const std::string envSent = "Bearer " + kEnvToken;
  const std::string acceptEnv = R"({"token":")" + kEnvToken + R"("})";
  // The log holds the encoded header, so the needle must be encoded too; the plain password would
  // not be found there.
  const std::string basicSent = "Basic " + base64(kBasicUser + ":" + kBasic);

  // Each row gives name, hosts, gateway setting, canned answers, arguments, exit code, needle and
  // shown texts. The last three values, for the OAuth build, standard input and allowed echo, may
  // be left out from the end, which is why some rows write false and "" only to reach a later one.
  const Case cases[] = {
      // Debug trace, both directions, on an answer that is an error.
      {"bearer debug", {{host, bearer}}, acceptBearer, {}, plus(get404, {"--debug"}), 3, bearerSent,
       {"> Authorization: ***", "< 404 Not Found"}},
      {"api key debug", {{host, apiKey}}, acceptApiKey, {}, plus(get404, {"--debug"}), 3, kApiKey,
       {"> " + kKeyHeader + ": ***", "< 404 Not Found"}},
      {"basic debug", {{host, basic}}, acceptBasic, {}, plus(get404, {"--debug"}), 3, basicSent,
       {"> Authorization: ***", "< 404 Not Found"}},
      {"oauth 401 refresh debug", {{host, oauth}}, acceptNewAccess, {refreshed}, plus(get404, {"--debug"}), 3,
       "Bearer " + kNewAccess, {"< 401 Unauthorized", "< 404 Not Found"}, true},
      {"oauth expired refresh debug", {{host, oauthExpired}}, acceptNewAccess, {refreshed}, plus(get, {"--debug"}), 0,
       kRefresh, {"> Authorization: ***", "< 200 OK"}, true},
      {"user info debug", {{userInfoHost, plain}}, acceptUserInfo, {}, plus(get404, {"--debug"}), 3, "/vorn/keys/nope",
       {"u:***@", "< 404 Not Found"}},
      // The server repeats the secrets in headers and body; the trace masks them.
      {"echoed answer debug", {{host, bearer}}, acceptBearer, {echoOk}, {"health", "hello", "--debug", "-o", "json"}, 0,
       bearerSent, {"< X-Echo-Token: ***", R"("client_secret":"***")"}, false, "", true},
      {"echoed error debug", {{host, bearer}}, acceptBearer, {echoError}, {"health", "hello", "--debug"}, 3, bearerSent,
       {"< X-Echo-Token: ***", "HTTP 400"}},
      {"echoed error envelope", {{host, bearer}}, acceptBearer, {echoError}, {"health", "hello", "-o", "json"}, 3,
       bearerSent, {R"("code": "api_error")"}},
      // Client secrets travel in bodies: a form, and JSON long enough to be cut for the trace.
      {"client secret form debug", {{host, bearer}}, acceptBearer, {},
       {"oauth", "revoke-all-tokens", "--file", "-", "--debug"}, 3, kClientSecret, {"client_secret=***", "403"},
       false, "client_id=client-1&client_secret=" + kClientSecret},
      {"client secret form envelope", {{host, bearer}}, acceptBearer, {},
       {"oauth", "revoke-all-tokens", "--file", "-", "-o", "json"}, 3, kClientSecret, {"client secret is invalid"},
       false, "client_id=client-1&client_secret=" + kClientSecret},
      {"client secret json debug", {{host, bearer}}, acceptBearer, {},
       {"oauth", "create-o-auth-client", "--set", "api_id=httpbin", "--set-str", "secret=" + kClientSecret,
        "--set-str", "description=" + longBody, "--debug", "-o", "json"},
       0, kClientSecret, {R"("secret":"***")"}, false, "", true},
      // Dry runs show every header and the body, masked.
      {"bearer dry run", {{host, bearer}}, "", {}, plus(get, {"--dry-run"}), 0, "", {R"("Authorization": "***")"}},
      {"api key dry run", {{host, apiKey}}, "", {}, plus(get, {"--dry-run"}), 0, "",
       {"\"" + kKeyHeader + R"(": "***")"}},
      {"basic dry run", {{host, basic}}, "", {}, plus(get, {"--dry-run"}), 0, "", {R"("Authorization": "***")"}},
      {"oauth expired dry run", {{host, oauthExpired}}, "", {}, plus(get, {"--dry-run"}), 0, "",
       {R"("Authorization": "***")"}, true},
      {"user info dry run", {{userInfoHost, plain}}, "", {}, plus(get, {"--dry-run"}), 0, "", {"u:***@"}},
      {"client secret dry run", {{host, bearer}}, "", {},
       {"oauth", "revoke-all-tokens", "--file", "-", "--dry-run"}, 0, "", {"client_secret=***"}, false,
       "client_id=client-1&client_secret=" + kClientSecret},
      // Error lines and envelopes.
      {"bearer envelope", {{host, bearer}}, acceptBearer, {}, plus(get404, {"-o", "json"}), 3, bearerSent,
       {"Key not found"}},
      {"basic rejected", {{host, basic}}, "", {}, get, 3, basicSent, {"HTTP 401"}},
      {"api key rejected envelope", {{host, apiKey}}, acceptBasic, {}, plus(get, {"-o", "json"}), 3, kApiKey,
       {"HTTP 401"}},
      {"oauth refresh refused", {{host, oauth}}, acceptNewAccess,
       {R"({"status":400,"path":"/oauth/refresh","body":{"error":"invalid_grant","refresh_token":")" + kRefresh +
        R"("}})"},
       plus(get, {"-o", "json"}), 3, kRefresh, {"refresh auth after 401"}, true},
      {"oauth refresh answer without token", {{host, oauthExpired}}, acceptNewAccess,
       {R"({"status":200,"path":"/oauth/refresh","body":{"refresh_token":")" + kNewRefresh + R"("}})"}, get, 1,
       kRefresh, {"refresh token response missing access_token"}, true},
      {"user info envelope", {{userInfoHost, plain}}, acceptUserInfo, {}, plus(get404, {"-o", "json"}), 3,
       "/vorn/keys/nope", {"u:***@"}},
      {"user info unreachable", {{"http://u:" + kUserInfo + "@127.0.0.1:1", plain}}, "", {}, get, 1, "", {"u:***@"}},
      {"user info not stored", {{host, bearer}}, "", {}, plus(get, {"--hostname", userInfoHost}), 1, "",
       {"not authenticated to http://u:***@"}},
      {"user info without scheme not stored", {{host, bearer}}, "", {},
       plus(get, {"--hostname", "https://u:" + kUserInfo + "@other.test"}), 1, "", {"not authenticated to u:***@"}},
      {"user info among several hosts", {{host, bearer}, {userInfoHost, plain}}, "", {}, get, 1, "",
       {"multiple hosts configured", "u:***@"}},
      // What `auth` writes.
      {"auth status", {{host, bearer}, {"api.test", apiKey}, {"basic.test", basic}, {"oauth.test", oauth}}, "", {},
       {"auth", "status"}, 0, "", {"****7f3a", kBasicUser + ":****"}},
      {"auth status user info", {{userInfoHost, plain}}, "", {}, {"auth", "status"}, 0, "", {"u:***@"}},
      {"auth status user info without scheme", {{"u:" + kUserInfo + "@other.test", plain}}, "", {}, {"auth", "status"},
       0, "", {"u:***@other.test"}},
      {"auth status user info flag", {{userInfoHost, plain}}, "", {}, {"auth", "status", "--hostname", userInfoHost},
       0, "", {"u:***@"}},
      {"auth status unknown user info host", {{host, bearer}}, "", {},
       {"auth", "status", "--hostname", "http://u:" + kUserInfo + "@other.test"}, 1, "", {"u:***@"}},
      {"auth login user info", {}, acceptUserInfo, {}, {"auth", "login", "--hostname", userInfoHost, "--with-token"}, 0,
       "/hello", {"Logged in to http://u:***@"}, false, "test-token\n"},
      {"auth login rejected", {}, "", {}, {"auth", "login", "--hostname", host, "--with-token", "-o", "json"}, 3,
       bearerSent, {"credential validation failed"}, false, kBearer + "\n"},
      {"auth logout user info", {{host, bearer}, {userInfoHost, plain}}, "", {}, {"auth", "logout"}, 1, "",
       {"multiple hosts configured", "u:***@"}},
      {"auth logout user info named", {{userInfoHost, plain}}, "", {}, {"auth", "logout", "--hostname", userInfoHost},
       0, "", {"Logged out of http://u:***@"}},
      {"device login debug", {}, R"({"token":")" + kAccess + R"("})",
       {R"({"status":200,"path":"/oauth/device","body":{"device_code":"dev-1","user_code":"ABCD","verification_uri":"http://verify.test","interval":1,"expires_in":60}})",
        R"({"status":200,"path":"/oauth/token","body":{"access_token":")" + kAccess + R"(","refresh_token":")" +
            kRefresh + R"(","expires_in":3600}})"},
       {"auth", "login", "--hostname", host, "--device-auth", "--debug"}, 0, "Bearer " + kAccess,
       {"Logged in to"}, true},
      // Shell completion offers stored host names.
      {"completion", {{host, bearer}, {userInfoHost, plain}}, "", {}, {"__complete", "auth", "status", "--hostname", ""},
       0, "", {host}},
      {"auth switch", {{host, bearer}, {"api.test", apiKey}}, "", {}, {"auth", "switch", "--hostname", host}, 0, "",
       {"Switched the default host"}},
      {"auth status json", {{host, bearer}, {"api.test", apiKey}, {"basic.test", basic}, {"oauth.test", oauth}}, "", {},
       {"auth", "status", "--json"}, 0, "", {"\"****7f3a\"", "\"" + kBasicUser + ":****\""}},
      {"auth token", {{host, bearer}}, "", {}, {"auth", "token"}, 0, "", {kBearer}, false, "", true},
      {"auth token api key", {{host, apiKey}}, "", {}, {"auth", "token"}, 0, "", {kApiKey}, false, "", true},
      {"auth token basic", {{host, basic}}, "", {}, {"auth", "token"}, 0, "", {kBasic}, false, "", true},

      // The token from the environment, on the same screens.
      withEnvToken({"debug", {}, acceptEnv, {}, plus(get404, {"--hostname", host, "--debug"}), 3, envSent,
                    {"> Authorization: ***", "< 404 Not Found"}}),
      withEnvToken({"over a stored token debug", {{host, bearer}}, acceptEnv, {}, plus(get404, {"--debug"}), 3,
                    envSent, {"> Authorization: ***", "< 404 Not Found"}}),
      withEnvToken({"dry run", {}, "", {}, plus(get, {"--hostname", host, "--dry-run"}), 0, "",
                    {R"("Authorization": "***")"}}),
      withEnvToken({"rejected envelope", {{host, bearer}}, acceptBearer, {}, plus(get, {"-o", "json"}), 3, envSent,
                    {"HTTP 401"}}),
      withEnvToken({"no refresh after 401 debug", {{host, oauth}}, acceptNewAccess, {refreshed},
                    plus(get, {"--debug"}), 3, envSent, {"< 401 Unauthorized"}, true}),
      withEnvToken({"auth status", {{host, bearer}}, "", {}, {"auth", "status"}, 0, "",
                    {"Credential: from VORN_TOKEN (****7f3a)"}}),
      withEnvToken({"auth status json", {{"api.test", apiKey}}, "", {}, {"auth", "status", "--json", "--hostname", host},
                    0, "", {R"("source": "VORN_TOKEN")", "\"****7f3a\""}}),
      withEnvToken({"auth login", {}, acceptBearer, {}, {"auth", "login", "--hostname", host, "--with-token"}, 0,
                    bearerSent, {"VORN_TOKEN is set", "Logged in to"}, false, kBearer + "\n"}),
      withEnvToken({"auth token", {{host, bearer}}, "", {}, {"auth", "token"}, 0, "", {kEnvToken}, false, "", true}),

      // Secrets in the keyring, on the same screens.
      inKeyring({"bearer debug", {{host, "secret_store: keyring"}}, acceptBearer, {}, plus(get404, {"--debug"}), 3,
                 bearerSent, {"> Authorization: ***", "< 404 Not Found"}},
                {{host, "oauth_token", kBearer}}),
      inKeyring({"api key dry run", {{host, "auth_type: apikey\napi_key_header: " + kKeyHeader + "\nsecret_store: keyring"}},
                 "", {}, plus(get, {"--dry-run"}), 0, "", {"\"" + kKeyHeader + R"(": "***")"}},
                {{host, "api_key", kApiKey}}),
      inKeyring({"basic debug", {{host, "auth_type: basic\nbasic_user: " + kBasicUser + "\nsecret_store: keyring"}},
                 acceptBasic, {}, plus(get404, {"--debug"}), 3, basicSent, {"> Authorization: ***"}},
                {{host, "basic_password", kBasic}}),
      inKeyring({"oauth expired refresh debug", {{host, "auth_type: bearer\noauth_expires_at: 1\nsecret_store: keyring"}},
                 acceptNewAccess, {refreshed}, plus(get, {"--debug"}), 0, kRefresh, {"> Authorization: ***", "< 200 OK"},
                 true},
                {{host, "oauth_token", kAccess}, {host, "oauth_refresh_token", kRefresh}}),
      inKeyring({"oauth 401 refresh envelope", {{host, "auth_type: bearer\nsecret_store: keyring"}}, acceptNewAccess,
                 {refreshed}, plus(get404, {"-o", "json"}), 3, "Bearer " + kNewAccess, {"Key not found"}, true},
                {{host, "oauth_token", kAccess}, {host, "oauth_refresh_token", kRefresh}}),
      inKeyring({"auth status", {{host, "secret_store: keyring"}}, "", {}, {"auth", "status"}, 0, "",
                 {"****7f3a (keyring)"}},
                {{host, "oauth_token", kBearer}}),
      inKeyring({"auth status json", {{host, "secret_store: keyring"}}, "", {}, {"auth", "status", "--json"}, 0, "",
                 {R"("source": "keyring")", "\"****7f3a\""}},
                {{host, "oauth_token", kBearer}}),
      inKeyring({"auth token", {{host, "secret_store: keyring"}}, "", {}, {"auth", "token"}, 0, "", {kBearer}, false,
                 "", true},
                {{host, "oauth_token", kBearer}}),
      inKeyring({"auth logout", {{host, "secret_store: keyring"}}, "", {}, {"auth", "logout"}, 0, "",
                 {"Logged out of"}},
                {{host, "oauth_token", kBearer}}),
      {"auth login keyring", {}, acceptBearer, {}, {"auth", "login", "--hostname", host, "--with-token", "--keyring"}, 0,
       bearerSent, {"Logged in to"}, false, kBearer + "\n"},
      {"device login keyring debug", {}, R"({"token":")" + kAccess + R"("})",
       {R"({"status":200,"path":"/oauth/device","body":{"device_code":"dev-1","user_code":"ABCD","verification_uri":"http://verify.test","interval":1,"expires_in":60}})",
        R"({"status":200,"path":"/oauth/token","body":{"access_token":")" + kAccess + R"(","refresh_token":")" +
            kRefresh + R"(","expires_in":3600}})"},
       {"auth", "login", "--hostname", host, "--device-auth", "--keyring", "--debug"}, 0, "Bearer " + kAccess,
       {"Logged in to"}, true},
  };
  for (const auto& c : cases) check(c);
  // check clears the keyring only at its start, so the secrets of the last case would otherwise
  // stay behind after the test.
  clearKeyring();
}

// A 202's Location is followed only on the host the credential is for: references that would name
// another port once glued onto the base URL's text stay paths on this host, whatever the credential.
TEST_F(CanaryTest, AWaitNeverTakesACredentialToAnotherHost) {
  Gateway other;
  const std::string host = gateway().baseUrl();
  const std::string port = std::to_string(gateway().port());
  const std::string elsewhere = other.host();  // 127.0.0.1:<other port>
  struct Kind {
    std::string name, entry, accept, sent;
  };
  // One row for each way of sending a credential, with the hosts-file entry, the gateway setting
  // that accepts it, and the text that proves in the log that it was sent.
  const Kind kinds[] = {
      {"bearer", "oauth_token: " + kBearer, R"({"token":")" + kBearer + R"("})", "Bearer " + kBearer},
      {"api key", "auth_type: apikey\napi_key: " + kApiKey + "\napi_key_header: " + kKeyHeader,
       R"({"token":")" + kApiKey + R"(","api_key_headers":[")" + kKeyHeader + R"("]})", kApiKey},
      {"basic", "auth_type: basic\nbasic_user: " + kBasicUser + "\nbasic_password: " + kBasic,
       R"({"basic":")" + kBasicUser + ":" + kBasic + R"("})", "Basic " + base64(kBasicUser + ":" + kBasic)},
  };
  const std::string locations[] = {"@" + elsewhere + "/p", ":" + port + "@" + elsewhere + "/p", "1/p"};
  for (const auto& kind : kinds) {
    for (const auto& location : locations) {
      SCOPED_TRACE(kind.name + " " + location);
      // Both logs must be empty for each pair, since the checks below count requests from the
      // start of this pass.
      gateway().reset();
      other.reset();
      gateway().control("POST", "config", kind.accept);
      // The rule is tied to DELETE on this one path, so it answers the first request only. The
      // poll is a GET on another path and gets the gateway's ordinary answer.
      gateway().control("POST", "respond",
                        R"({"status":202,"method":"DELETE","path":"/vorn/oauth/tokens","headers":{"Location":")" +
                            location + R"("},"body":{"status":"accepted"}})");
      TempDir config, home;
      // Serves only to hand the entry to writeHosts; the other values are blank and unused,
      // because this test does not go through check.
      Case c("wait", {{host, kind.entry}}, "", {}, {}, 0, "", {});
      writeHosts(config.path(), c);
      RunResult result = runVorn({"oauth", "purge-lapsed-o-auth-tokens", "--scope", "lapsed", "--wait"},
                                 isolatedRun(config.path(), home.path()));
      EXPECT_EQ(compact(other.requests()), "[]");
      // The poll went to this gateway, below the path that answered, and found nothing there.
      EXPECT_EQ(result.exitCode, 3) << result.err;
      auto log = gateway().requests();
      // Exactly the DELETE and one poll. This also catches the third location: a poll sent to a
      // port where neither gateway listens would be missing here, though the other gateway's log
      // would be empty too.
      ASSERT_EQ(log.Size(), 2u) << compact(log);
      EXPECT_EQ(member(log[1], "method"), "GET");
      // A relative reference replaces the last segment of the path that answered:
      // "/vorn/oauth/tokens" with "1/p" gives "/vorn/oauth/1/p". The "@" and ":" of the other
      // locations stay ordinary path characters.
      EXPECT_EQ(member(log[1], "path"), "/vorn/oauth/" + location);
      // The poll on the same host must still carry the credential. Without this check, a client
      // that dropped credentials from every poll would pass as well.
      EXPECT_NE(compact(log[1]).find(kind.sent), std::string::npos) << compact(log[1]);
    }
  }
}

}  // namespace
}  // namespace ferno::e2e
