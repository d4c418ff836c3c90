// Credentials from the environment (VORN_TOKEN) and from the OS keyring, `auth token`, `auth switch`
// and `auth status --json`, with the real vorn binary against the stand-in gateway and a real Secret
// Service (the test runs inside the private session of tests/testkit/with_keyring.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/keyring.h"
#include "tests/e2e/vorn_fixture.h"

namespace ferno::e2e {
namespace {

using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs vorn against one gateway shared by the suite, while each test gets its own config and home
// directories. A test seeds hosts.yml or the keyring, calls vorn(), then checks the exit status,
// the output, the file, the keyring or the Authorization headers in the gateway's log. Runs within
// a test share hosts.yml, so a login or switch affects the runs after it. The log carries over
// between runs too and has to be emptied before requests are counted. The keyring belongs to the
// session, not to these directories.
class CredentialsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gateway_ = new Gateway(); }
  static void TearDownTestSuite() {
    delete gateway_;
    gateway_ = nullptr;
  }
  // The gateway outlives each test, so without this the requests and settings of one test would
  // carry into the next.
  void SetUp() override { gateway().reset(); }

  static Gateway& gateway() { return *gateway_; }
  std::string host() const { return gateway().baseUrl(); }

  // Replaces the whole file. The stream is a temporary, so it is flushed and closed before the
  // next statement can start vorn.
  void writeHosts(const std::string& text) const { std::ofstream(config_.path() / "hosts.yml") << text; }
  // Gives an empty string when the file does not exist.
  std::string hostsText() const {
    std::ifstream in(config_.path() / "hosts.yml");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  RunResult vorn(const Args& args, const Env& env = {}, const std::string& stdinText = "",
                 bool oauthBuild = false) const {
    RunOptions options = isolatedRun(config_.path(), home_.path(), stdinText);
    // Applied after the isolated defaults, so a test's value wins over a default of the same name.
    // An empty string is handed on as a value, which lets the tests tell an empty variable from
    // one that was not given.
    for (const auto& [name, value] : env) options.env[name] = value;
    if (oauthBuild) return testkit::runCommand(VORN_E2E_OAUTH_VORN_BIN, args, options);
    return runVorn(args, options);
  }

  // The Authorization headers the gateway received, oldest first.
  static std::vector<std::string> sentAuthorizations() {
    // Gets one element per logged request, so comparing the whole vector also checks how many
    // requests were sent.
    std::vector<std::string> out;
    const auto log = gateway().requests();
    for (const auto& entry : log.GetArray()) out.push_back(loggedHeader(entry, "Authorization"));
    return out;
  }

  TempDir config_, home_;

 private:
  static inline Gateway* gateway_ = nullptr;
};

const Args kGet = {"keys", "get-key", "--key-id", "k1"};

TEST_F(CredentialsTest, TokenVariableBeatsTheStoredCredentialAndAnEmptyOneIsIgnored) {
  struct Case {
    std::string name;
    std::string stored;  // hosts.yml
    Env env;
    Args extra;
    int exitCode;
    std::vector<std::string> sent;
  };
  const std::string storedRight = "\"" + host() + "\":\n    oauth_token: test-token\n";
  const std::string storedWrong = "\"" + host() + "\":\n    oauth_token: stale-token\n";
  // With stale-token stored and test-token in the variable, the log must hold one request with
  // Bearer test-token: the stored token is not tried first. With the good token stored and "wrong"
  // in the variable, exit 3 and a single Bearer wrong show that there is no fall-back to the
  // stored one.
  const Case cases[] = {
      {"variable beats the stored token", storedWrong, {{"VORN_TOKEN", "test-token"}}, {}, 0, {"Bearer test-token"}},
      {"empty variable is ignored", storedRight, {{"VORN_TOKEN", ""}}, {}, 0, {"Bearer test-token"}},
      {"a wrong variable is used, not the stored token", storedRight, {{"VORN_TOKEN", "wrong"}}, {}, 3,
       {"Bearer wrong"}},
      {"flag and variable without a hosts file", "", {{"VORN_TOKEN", "test-token"}}, {"--hostname", host()}, 0,
       {"Bearer test-token"}},
      {"host variable and token variable", "{}\n", {{"VORN_TOKEN", "test-token"}, {"VORN_HOST", host()}}, {}, 0,
       {"Bearer test-token"}},
      {"variable beats basic", "\"" + host() + "\":\n    auth_type: basic\n    basic_user: a\n    basic_password: b\n",
       {{"VORN_TOKEN", "test-token"}}, {}, 0, {"Bearer test-token"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gateway().reset();
    // Removes the previous case's file, because an empty stored text means no hosts file at all.
    // That differs from {}, a file that exists and lists no host.
    std::filesystem::remove(config_.path() / "hosts.yml");
    if (!c.stored.empty()) writeHosts(c.stored);
    Args args = kGet;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto result = vorn(args, c.env);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(sentAuthorizations(), c.sent);
  }
}

// With the variable set there is no refresh: not ahead of expiry, not after a 401.
TEST_F(CredentialsTest, TokenVariableIsNeverRefreshed) {
  // An expiry of 1 makes the OAuth build refresh in KeyringEntrySurvivesARefresh, and a refresh
  // token is present here, so the variable is what holds the refresh back.
  writeHosts("\"" + host() + "\":\n    oauth_token: old\n    oauth_refresh_token: r1\n    oauth_expires_at: 1\n");
  const std::string before = hostsText();
  auto result = vorn(kGet, {{"VORN_TOKEN", "wrong"}}, "", /*oauthBuild=*/true);
  EXPECT_EQ(result.exitCode, 3) << result.err;
  // A single request rules out both a call to refresh and a second try after the 401.
  EXPECT_EQ(sentAuthorizations(), std::vector<std::string>{"Bearer wrong"});
  EXPECT_EQ(hostsText(), before);
}

TEST_F(CredentialsTest, TokenVariableInStatusLoginAndDryRun) {
  writeHosts("a.test:\n    oauth_token: stored-aaaa-1111\n");
  const Env env = {{"VORN_TOKEN", "env-token-9876"}};
  auto status = vorn({"auth", "status"}, env);
  EXPECT_EQ(status.exitCode, 0) << status.err;
  // The last four characters are kept, so env-token-9876 becomes ****9876. The host comes from the
  // file, but its own token, ending in 1111, is passed over.
  EXPECT_EQ(status.out,
            "a.test\n  ✓ Logged in as (unknown — run `vorn auth login` to validate)\n  ✓ Auth: bearer\n"
            "  ✓ Credential: from VORN_TOKEN (****9876)\n");
  // A host that is not stored but named is shown with the variable's token.
  auto named = vorn({"auth", "status", "--hostname", "b.test"}, env);
  EXPECT_EQ(named.exitCode, 0) << named.err;
  EXPECT_NE(named.out.find("b.test\n"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("Credential: from VORN_TOKEN (****9876)"), std::string::npos) << named.out;

  auto login = vorn({"auth", "login", "--hostname", host(), "--with-token"}, env, "test-token\n");
  EXPECT_EQ(login.exitCode, 0) << login.err;
  EXPECT_NE(login.err.find("! VORN_TOKEN is set and will be used instead of the stored credential\n"),
            std::string::npos)
      << login.err;
  auto quiet = vorn({"auth", "login", "--hostname", host(), "--with-token"}, {{"VORN_TOKEN", ""}}, "test-token\n");
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("VORN_TOKEN"), std::string::npos) << quiet.err;

  Args dry = kGet;
  // c.test has no entry, so the header's token has to come from the variable. It must be masked
  // whole: the last check looks for the start of the token to catch a partial mask.
  dry.insert(dry.end(), {"--dry-run", "--hostname", "c.test"});
  auto dryRun = vorn(dry, env);
  EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err;
  EXPECT_NE(dryRun.out.find(R"("Authorization": "***")"), std::string::npos) << dryRun.out;
  EXPECT_EQ(dryRun.out.find("env-token"), std::string::npos) << dryRun.out;
}

TEST_F(CredentialsTest, AuthTokenPrintsTheSecretAndNothingElse) {
  writeHosts(
      "api.test:\n    auth_type: apikey\n    api_key: the-key\n"
      "basic.test:\n    auth_type: basic\n    basic_user: ana\n    basic_password: the-password\n"
      "bearer.test:\n    oauth_token: the-token\n"
      "empty.test:\n    user: nobody\n");
  struct Case {
    Args args;
    Env env;
    int exitCode;
    std::string out;
  };
  // The secret printed depends on the entry's auth type: api_key, basic_password or oauth_token.
  // The api.test case gives its host with a scheme and a trailing slash, which must be dropped
  // before the lookup. A non-empty variable wins even for a host without an entry, while an empty
  // one leaves the stored token in force.
  const Case cases[] = {
      {{"--hostname", "bearer.test"}, {}, 0, "the-token\n"},
      {{"--hostname", "https://api.test/"}, {}, 0, "the-key\n"},
      {{}, {{"VORN_HOST", "basic.test"}}, 0, "the-password\n"},
      {{"--hostname", "bearer.test"}, {{"VORN_TOKEN", "from-env"}}, 0, "from-env\n"},
      {{"--hostname", "unknown.test"}, {{"VORN_TOKEN", "from-env"}}, 0, "from-env\n"},
      {{"--hostname", "bearer.test"}, {{"VORN_TOKEN", ""}}, 0, "the-token\n"},
      // No credential: exit 4 and nothing on standard output.
      {{"--hostname", "unknown.test"}, {}, 4, ""},
      {{"--hostname", "empty.test"}, {}, 4, ""},
      // Several hosts and none chosen: which one is not for vorn to guess.
      {{}, {}, 1, ""},
  };
  for (const auto& c : cases) {
    Args args = {"auth", "token"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(joined(args));
    auto result = vorn(args, c.env);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.out, c.out);
    if (c.exitCode == 0) {
      EXPECT_EQ(result.err, "");
    }
  }
  // No host stored at all: the not-logged-in error, exit 4.
  std::filesystem::remove(config_.path() / "hosts.yml");
  auto none = vorn({"auth", "token"});
  EXPECT_EQ(none.exitCode, 4) << none.err;
  EXPECT_EQ(none.out, "");
}

TEST_F(CredentialsTest, SwitchChoosesTheDefaultHostUntilItIsLoggedOut) {
  writeHosts("\"" + host() + "\":\n    oauth_token: test-token\nz.test:\n    oauth_token: other-token\n");
  auto several = vorn(kGet);
  EXPECT_EQ(several.exitCode, 1);
  EXPECT_NE(several.err.find("multiple hosts configured"), std::string::npos) << several.err;

  auto unknown = vorn({"auth", "switch", "--hostname", "nowhere.test"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(unknown.err, "Error: not logged in to nowhere.test\n");
  auto noFlag = vorn({"auth", "switch"});
  EXPECT_EQ(noFlag.exitCode, 1);

  // Goes to z.test first so that the second switch has a mark to move, not just one to add.
  auto toZ = vorn({"auth", "switch", "--hostname", "z.test"});
  EXPECT_EQ(toZ.exitCode, 0) << toZ.err;
  auto switched = vorn({"auth", "switch", "--hostname", host()});
  EXPECT_EQ(switched.exitCode, 0) << switched.err;
  // The exact file text compared after this also shows the rewrite: the host's key loses the
  // quotes the test gave it, and z.test loses the mark from the switch before.
  EXPECT_EQ(switched.err, "✓ Switched the default host to " + host() + "\n");
  // One mark in the file, on the chosen host's entry.
  EXPECT_EQ(hostsText(), host() + ":\n    oauth_token: test-token\n    default: true\nz.test:\n"
                         "    oauth_token: other-token\n");

  gateway().reset();
  auto get = vorn(kGet);
  EXPECT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(sentAuthorizations(), std::vector<std::string>{"Bearer test-token"});
  // Named hosts still win over the mark.
  EXPECT_EQ(vorn({"auth", "token", "--hostname", "z.test"}).out, "other-token\n");
  EXPECT_EQ(vorn({"auth", "token"}, {{"VORN_HOST", "z.test"}}).out, "other-token\n");

  auto status = vorn({"auth", "status"});
  EXPECT_NE(status.out.find(host() + " (default)\n"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("z.test\n"), std::string::npos) << status.out;
  EXPECT_EQ(status.out.find("z.test (default)"), std::string::npos) << status.out;

  // Login again keeps the mark; logout of the default host removes it with the entry.
  auto relogin = vorn({"auth", "login", "--hostname", host(), "--with-token"}, {}, "test-token\n");
  EXPECT_EQ(relogin.exitCode, 0) << relogin.err;
  EXPECT_NE(hostsText().find("default: true"), std::string::npos) << hostsText();
  auto logout = vorn({"auth", "logout", "--hostname", host()});
  EXPECT_EQ(logout.exitCode, 0) << logout.err;
  // z.test is now the single entry but gets no mark: logout does not pick a new default.
  EXPECT_EQ(hostsText(), "z.test:\n    oauth_token: other-token\n");
}

TEST_F(CredentialsTest, StatusAsJson) {
  writeHosts(
      "basic.test:\n    auth_type: basic\n    user: ana\n    basic_user: ana\n    basic_password: pw\n"
      "    default: true\n"
      "o.test:\n    login_type: oauth_device\n    login_provider: gh\n    oauth_token: abcdefghijkl\n");
  // The secret is stored under the host and the field name it would have in the file; the entry
  // appended next merely says where to look.
  ASSERT_TRUE(storeKeyringSecret("k.test", "api_key", "key-in-keyring-1234"));
  // Appends, because writeHosts would wipe the two entries above.
  std::ofstream(config_.path() / "hosts.yml", std::ios::app)
      << "k.test:\n    auth_type: apikey\n    secret_store: keyring\n";
  // VORN_HOST names a host that is not stored, so the variable's token is reported for v.test in a
  // fourth row, and the stored hosts keep their own sources.
  auto result = vorn({"auth", "status", "--json"}, {{"VORN_HOST", "v.test"}, {"VORN_TOKEN", "env-token-5678"}});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Rows are sorted by host name, not by place in the file: k.test was written last and comes
  // second. Keys and tokens show their last four characters, key-in-keyring-1234 giving ****1234,
  // while a password is masked whole. The default field follows the mark in the file, so v.test
  // has false even though VORN_HOST names it. User and login fields are left out where the entry
  // lacks them.
  EXPECT_EQ(result.out, R"([
  {
    "hostname": "basic.test",
    "auth_type": "basic",
    "credential": "ana:****",
    "source": "file",
    "default": true,
    "user": "ana"
  },
  {
    "hostname": "k.test",
    "auth_type": "apikey",
    "credential": "****1234",
    "source": "keyring",
    "default": false
  },
  {
    "hostname": "o.test",
    "auth_type": "bearer",
    "credential": "****ijkl",
    "source": "file",
    "default": false,
    "login_type": "oauth_device",
    "login_provider": "gh"
  },
  {
    "hostname": "v.test",
    "auth_type": "bearer",
    "credential": "****5678",
    "source": "VORN_TOKEN",
    "default": false
  }
]
)");
  // A keyring that does not answer is reported per host, not as a failure of the whole report.
  auto broken = vorn({"auth", "status", "--json", "--hostname", "k.test"},
                     {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_.path() / "no-bus").string()}});
  // No socket exists at no-bus, so the lookup fails; the host's row must still appear, with the
  // cause in its error field.
  EXPECT_EQ(broken.exitCode, 0) << broken.err;
  auto doc = parseJson(broken.out);
  ASSERT_TRUE(doc.IsArray()) << broken.out;
  ASSERT_EQ(doc.Size(), 1u);
  EXPECT_EQ(member(doc[0], "source"), "keyring");
  EXPECT_NE(member(doc[0], "error").find("read from keyring"), std::string::npos) << broken.out;
}

TEST_F(CredentialsTest, KeyringLoginUseAndLogout) {
  auto login = vorn({"auth", "login", "--hostname", host(), "--with-token", "--keyring"}, {}, "test-token\n");
  ASSERT_EQ(login.exitCode, 0) << login.err;
  EXPECT_EQ(hostsText().find("test-token"), std::string::npos) << hostsText();
  EXPECT_NE(hostsText().find("secret_store: keyring"), std::string::npos) << hostsText();
  EXPECT_EQ(keyringSecret(host(), "oauth_token"), "test-token");

  // Drops anything the login sent, so that the log holds the next command's request alone.
  gateway().reset();
  auto get = vorn(kGet);
  EXPECT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(sentAuthorizations(), std::vector<std::string>{"Bearer test-token"});
  EXPECT_EQ(vorn({"auth", "token"}).out, "test-token\n");
  auto status = vorn({"auth", "status"});
  EXPECT_NE(status.out.find("Credential: ****oken (keyring)"), std::string::npos) << status.out;

  // Logging in again to the file takes the secret out of the keyring.
  auto toFile = vorn({"auth", "login", "--hostname", host(), "--with-token"}, {}, "test-token\n");
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(keyringSecret(host(), "oauth_token"), std::nullopt);
  EXPECT_NE(hostsText().find("oauth_token: test-token"), std::string::npos) << hostsText();

  // Puts the secret back in the keyring, otherwise the logout would have none to remove.
  auto again = vorn({"auth", "login", "--hostname", host(), "--with-token", "--keyring"}, {}, "test-token\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  auto logout = vorn({"auth", "logout"});
  EXPECT_EQ(logout.exitCode, 0) << logout.err;
  EXPECT_EQ(keyringSecret(host(), "oauth_token"), std::nullopt);
  EXPECT_EQ(hostsText(), "{}\n");
}

TEST_F(CredentialsTest, KeyringLoginOfEveryKindKeepsEverySecretOutOfTheFile) {
  gateway().control("POST", "config", R"({"basic":"ana:pw-1234","api_key_headers":["X-API-Key"]})");
  struct Case {
    Args args;
    std::string input;
    std::string key;
    std::string secret;
  };
  // Order matters: both cases log in to k.test, and the check after the loop needs the basic login
  // to come second and replace the API key. The basic case feeds two lines, user and then
  // password.
  const Case cases[] = {
      {{"--auth-type", "apikey", "--with-token"}, "api-key-4567\n", "api_key", "api-key-4567"},
      {{"--auth-type", "basic", "--skip-validate"}, "ana\npw-1234\n", "basic_password", "pw-1234"},
  };
  for (const auto& c : cases) {
    Args args = {"auth", "login", "--hostname", "k.test", "--keyring"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(joined(args));
    // k.test is not the gateway, so there is nothing to validate against; the basic case carries
    // this flag already.
    if (c.key == "api_key") args.push_back("--skip-validate");
    auto login = vorn(args, {}, c.input);
    ASSERT_EQ(login.exitCode, 0) << login.err;
    EXPECT_EQ(hostsText().find(c.secret), std::string::npos) << hostsText();
    EXPECT_EQ(keyringSecret("k.test", c.key), c.secret);
    EXPECT_EQ(vorn({"auth", "token"}).out, c.secret + "\n");
  }
  // The basic login replaced the API key one: its key is gone from the keyring too.
  EXPECT_EQ(keyringSecret("k.test", "api_key"), std::nullopt);
}

// Without a Secret Service, --keyring fails and stores nothing: no file entry, no fall-back.
TEST_F(CredentialsTest, KeyringLoginWithoutSecretServiceStoresNothing) {
  writeHosts("a.test:\n    oauth_token: keep\n");
  const std::string before = hostsText();
  // The bad bus address is set for vorn's process alone, so the keyring check at the end still
  // reads the session's real keyring.
  auto result = vorn({"auth", "login", "--hostname", "k.test", "--with-token", "--skip-validate", "--keyring"},
                     {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_.path() / "no-bus").string()}}, "tok-1\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Error: the OS keyring is not available, nothing was stored: store in keyring: "),
            std::string::npos)
      << result.err;
  EXPECT_EQ(hostsText(), before);
  EXPECT_EQ(keyringSecret("k.test", "oauth_token"), std::nullopt);
}

// A refresh rewrites the secrets in the keyring, and the file still holds none.
TEST_F(CredentialsTest, KeyringEntrySurvivesARefresh) {
  ASSERT_TRUE(storeKeyringSecret(host(), "oauth_token", "old-access"));
  ASSERT_TRUE(storeKeyringSecret(host(), "oauth_refresh_token", "old-refresh"));
  // The file holds no secret and its expiry of 1 has passed, so the OAuth build must take the
  // refresh token from the keyring and refresh before it sends the command's request.
  writeHosts("\"" + host() + "\":\n    auth_type: bearer\n    oauth_expires_at: 1\n    secret_store: keyring\n");
  gateway().control("POST", "config", R"({"token":"new-access"})");
  gateway().control("POST", "respond",
                    R"({"status":200,"path":"/oauth/refresh","body":{"access_token":"new-access","refresh_token":"new-refresh","expires_in":3600}})");
  auto result = vorn(kGet, {}, "", /*oauthBuild=*/true);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const auto log = gateway().requests();
  // Two requests in this order: the refresh with the old refresh token, then the command with the
  // new access token. A third would appear if the old access token were tried first. The count is
  // asserted because both elements are indexed below.
  ASSERT_EQ(log.Size(), 2u) << compact(log);
  EXPECT_NE(member(log[0], "body").find("old-refresh"), std::string::npos);
  EXPECT_EQ(loggedHeader(log[1], "Authorization"), "Bearer new-access");
  EXPECT_EQ(keyringSecret(host(), "oauth_token"), "new-access");
  EXPECT_EQ(keyringSecret(host(), "oauth_refresh_token"), "new-refresh");
  const std::string text = hostsText();
  // Both new secrets start with "new-", so one search covers them.
  EXPECT_EQ(text.find("new-"), std::string::npos) << text;
  EXPECT_NE(text.find("secret_store: keyring"), std::string::npos) << text;
  // The line break belongs to the pattern: without it a new expiry that begins with the digit 1
  // would match as well.
  EXPECT_EQ(text.find("oauth_expires_at: 1\n"), std::string::npos) << text;

  // The next run uses the refreshed token without another refresh.
  gateway().clearRequests();
  auto next = vorn(kGet, {}, "", /*oauthBuild=*/true);
  EXPECT_EQ(next.exitCode, 0) << next.err;
  // One request shows that the refresh stored its new expiry, 3600 seconds on, and that the token
  // is now taken from the keyring as it is.
  EXPECT_EQ(sentAuthorizations(), std::vector<std::string>{"Bearer new-access"});
}

}  // namespace
}  // namespace ferno::e2e
