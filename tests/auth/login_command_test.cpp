// `auth login` and the hidden `login`, driven in-process against a fake server.
#include <gtest/gtest.h>

#include "auth/auth_command.h"
#include "auth/login_command.h"
#include "http/http_error.h"
#include "http/transport_failure.h"
#include "tests/auth/auth_harness.h"
#include "tests/testkit/test_server.h"
#include "tests/testkit/zero_stream.h"

namespace ferno::auth {
namespace {

using testing::AuthEnv;
using testing::run;
using testkit::json;
using testkit::TestServer;

std::vector<std::string> args(std::initializer_list<std::string> words) { return words; }

class LoginTest : public ::testing::Test {
 protected:
  AuthEnv env;
  TestServer server;
};

TEST_F(LoginTest, WithTokenStoresTheTokenAfterValidation) {
  server.always(json(200, R"({"status":"pass","version":"5.3.0"})"));
  const std::string host = server.url();
  for (const char* command : {"auth login", "login"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> words = std::string(command) == "login" ? args({"login"}) : args({"auth", "login"});
    for (const auto& w : {"--hostname", host.c_str(), "--with-token"}) words.push_back(w);
    auto r = run(env.manifest(), words, "tok-abcdef\n");
    ASSERT_TRUE(r.status) << r.status.error().text();
    EXPECT_EQ(r.err, "✓ Authenticated as 5.3.0\n✓ Logged in to " + host + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(env.hostsFileMode(), 0600u);
    auto entry = env.loadHosts().Get(host);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->OAuthToken, "tok-abcdef");
    EXPECT_EQ(entry->User, "5.3.0");
    EXPECT_EQ(entry->AuthType, "");
    EXPECT_FALSE(entry->Insecure);
  }
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& s : seen) {
    EXPECT_EQ(s.method, "GET");
    EXPECT_EQ(s.path, "/hello");
    EXPECT_EQ(s.header("Authorization"), "Bearer tok-abcdef");
  }
}

TEST_F(LoginTest, NoDisplayNameMeansNoAuthenticatedLine) {
  server.always(json(200, "{}"));
  auto r = run(env.manifest(), {"auth", "login", "--hostname", server.url(), "--with-token"}, "t\n");
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.err, "✓ Logged in to " + server.url() + "\n");
  EXPECT_EQ(env.loadHosts().Get(server.url())->User, "");
}

TEST_F(LoginTest, SkipValidateSendsNothing) {
  auto r = run(env.manifest(), {"auth", "login", "--hostname", server.url(), "--with-token", "--skip-validate"},
               "tok\n");
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.err, "✓ Logged in to " + server.url() + "\n");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(env.loadHosts().Get(server.url())->OAuthToken, "tok");
}

TEST_F(LoginTest, RejectedCredentialStoresNothingAndIsAnAPIError) {
  server.always(json(401, R"({"error":"bad token"})"));
  auto r = run(env.manifest(), {"auth", "login", "--hostname", server.url(), "--with-token"}, "tok\n");
  ASSERT_FALSE(r.status);
  const std::string& text = r.status.error().text();
  EXPECT_TRUE(text.starts_with("credential validation failed against " + server.url() + ": GET " + server.url() +
                               "/hello: HTTP 401"))
      << text;
  EXPECT_EQ(text.find("self-signed"), std::string::npos);
  const auto* httpErr = find<http::HTTPError>(r.status.error());
  ASSERT_NE(httpErr, nullptr);
  EXPECT_EQ(httpErr->Status, 401);
  EXPECT_FALSE(env.hostsFileExists());
  EXPECT_EQ(r.err, "");
}

TEST_F(LoginTest, RejectedCredentialLeavesExistingFileUnchanged) {
  config::HostEntry old;
  old.OAuthToken = "old-token";
  env.store({{server.url(), old}});
  const std::string before = env.hostsFileText();
  server.always(json(401, ""));
  auto r = run(env.manifest(), {"auth", "login", "--hostname", server.url(), "--with-token"}, "new\n");
  ASSERT_FALSE(r.status);
  EXPECT_EQ(env.hostsFileText(), before);
}

TEST_F(LoginTest, DecodeFailureIsWrapped) {
  server.always(json(200, "{}{}"));
  auto r = run(env.manifest(), {"auth", "login", "--hostname", server.url(), "--with-token"}, "t\n");
  ASSERT_FALSE(r.status);
  EXPECT_EQ(r.status.error().text(),
            "credential validation failed against " + server.url() + ": decode response: unexpected trailing data");
}

TEST_F(LoginTest, PromptsForTheHostname) {
  auto r = run(env.manifest(), {"auth", "login", "--skip-validate"}, "  https://gw.example/  \ntoken-1\n");
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.err, "? Hostname: ✓ Logged in to gw.example\n");
  EXPECT_EQ(env.loadHosts().Get("gw.example")->OAuthToken, "token-1");
}

// `auth login < /dev/zero` ends with an error at whichever read comes first, and stores nothing.
TEST_F(LoginTest, EndlessInputIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {"WithToken", {"auth", "login", "--hostname", "gw.example", "--with-token", "--skip-validate"},
       "read standard input: input is larger than 128 MiB"},
      {"HostnamePrompt", {"auth", "login", "--skip-validate"}, "read standard input: line is larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ZeroStream endless;
    auto r = run(env.manifest(), c.args, endless);
    ASSERT_FALSE(r.status);
    EXPECT_EQ(r.status.error().text(), c.want);
    EXPECT_FALSE(env.hostsFileExists());
  }
}

TEST_F(LoginTest, LoginIgnoresTheHostVariable) {
  ::setenv("VORN_HOST", "env.example", 1);
  auto r = run(env.manifest(), {"auth", "login", "--skip-validate"}, "typed.example\nt\n");
  ::unsetenv("VORN_HOST");
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_TRUE(env.loadHosts().Get("typed.example"));
}

struct FailCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string want;
  std::string wantErr;  // what was written to standard error
};

class LoginFailureTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(LoginFailureTest, FailsWithoutStoringOrSending) {
  AuthEnv env;
  TestServer server;
  server.always(json(200, "{}"));
  std::vector<std::string> words = GetParam().args;
  for (auto& w : words)
    if (w == "HOST") w = server.url();
  auto r = run(env.manifest(), words, GetParam().input);
  ASSERT_FALSE(r.status);
  EXPECT_EQ(r.status.error().text(), GetParam().want);
  EXPECT_EQ(r.err, GetParam().wantErr);
  EXPECT_FALSE(env.hostsFileExists());
  EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoginFailureTest,
    ::testing::Values(
        FailCase{"EmptyHostAnswer", {"auth", "login"}, "\n", "hostname is required (use --hostname)", "? Hostname: "},
        FailCase{"WithTokenNeedsHostname", {"auth", "login", "--with-token"}, "tok\n",
                 "hostname is required (use --hostname)", ""},
        FailCase{"UnknownType", {"auth", "login", "--hostname", "HOST", "--auth-type", "oauth2"}, "t\n",
                 "unknown auth type: \"oauth2\" (use bearer, apikey, basic, or oauth)", ""},
        FailCase{"DeviceAuthWithOtherType",
                 {"auth", "login", "--hostname", "HOST", "--device-auth", "--auth-type", "Bearer"}, "",
                 "--device-auth cannot be used with --auth-type bearer", ""},
        FailCase{"DeviceAuthWithoutLoginBlock", {"auth", "login", "--hostname", "HOST", "--device-auth"}, "",
                 "auth.login with type oauth_device is required for --auth-type oauth", ""},
        FailCase{"DeviceAuthWithOAuthType",
                 {"auth", "login", "--hostname", "HOST", "--device-auth", "--auth-type", "oauth"}, "",
                 "auth.login with type oauth_device is required for --auth-type oauth", ""},
        FailCase{"OAuthWithoutLoginBlock", {"auth", "login", "--hostname", "HOST", "--auth-type", "oauth"}, "",
                 "auth.login with type oauth_device is required for --auth-type oauth", ""},
        FailCase{"WithTokenAndOAuth", {"auth", "login", "--hostname", "HOST", "--auth-type", "oauth", "--with-token"},
                 "t\n", "--with-token cannot be used with --auth-type oauth", ""},
        FailCase{"EmptyToken", {"auth", "login", "--hostname", "HOST", "--with-token"}, " \n\n", "empty token", ""},
        FailCase{"EmptyTokenLine", {"auth", "login", "--hostname", "HOST"}, "\nignored\n", "empty token", ""},
        FailCase{"EmptyAPIKey", {"auth", "login", "--hostname", "HOST", "--auth-type", "apikey"}, "\n",
                 "empty API key", ""},
        FailCase{"EmptyUsername", {"auth", "login", "--hostname", "HOST", "--auth-type", "basic"}, "  \npw\n",
                 "empty username", "? Username: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginTest, DeviceAuthOverridesTheManifestDefaultType) {
  AuthEnv apikeyDefault(testing::loadManifest("cli:\n  name: vorn\nauth:\n  default_type: apikey\n"));
  auto r = run(apikeyDefault.manifest(), {"auth", "login", "--hostname", server.url(), "--device-auth"});
  ASSERT_FALSE(r.status);
  EXPECT_EQ(r.status.error().text(), "auth.login with type oauth_device is required for --auth-type oauth");
}

TEST_F(LoginTest, BasicTypeIsCaseInsensitive) {
  server.always(json(200, R"({"version":"9"})"));
  auto r = run(env.manifest(), {"auth", "login", "--hostname", server.url(), "--auth-type", " BASIC "},
               "alice\np@ss word\n");
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.err, "? Username: ✓ Authenticated as 9\n✓ Logged in to " + server.url() + "\n");
  auto entry = env.loadHosts().Get(server.url());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->AuthType, "basic");
  EXPECT_EQ(entry->BasicUser, "alice");
  EXPECT_EQ(entry->BasicPassword, "p@ss word");
  // alice:p@ss word
  EXPECT_EQ(server.requests().at(0).header("Authorization"), "Basic YWxpY2U6cEBzcyB3b3Jk");
}

TEST_F(LoginTest, BasicPasswordNeverComesFromTheWholeInput) {
  auto r = run(env.manifest(),
               {"auth", "login", "--hostname", server.url(), "--auth-type", "basic", "--with-token", "--skip-validate"},
               "bob\n\nrest\n");
  ASSERT_TRUE(r.status) << r.status.error().text();
  auto entry = env.loadHosts().Get(server.url());
  EXPECT_EQ(entry->BasicUser, "bob");
  EXPECT_EQ(entry->BasicPassword, "");  // an empty password is accepted
}

struct APIKeyCase {
  const char* name;
  std::string manifestHeader;
  std::string input;
  std::string wantPrompt;
  std::string wantStored;     // api_key_header in the file
  std::string wantSentHeader;  // the header the check carried the key in
};

class APIKeyLoginTest : public ::testing::TestWithParam<APIKeyCase> {};

TEST_P(APIKeyLoginTest, HeaderPrompt) {
  const auto& c = GetParam();
  std::string yaml = "cli:\n  name: vorn\nauth:\n  validate:\n    path: /hello\n";
  if (!c.manifestHeader.empty()) yaml += "  api_key_header: " + c.manifestHeader + "\n";
  AuthEnv env(testing::loadManifest(yaml));
  TestServer server;
  server.always(json(200, "{}"));
  auto r = run(env.manifest(), {"auth", "login", "--hostname", server.url(), "--auth-type", "apikey"}, c.input);
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.err, c.wantPrompt + "✓ Logged in to " + server.url() + "\n");
  auto entry = env.loadHosts().Get(server.url());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->AuthType, "apikey");
  EXPECT_EQ(entry->APIKey, "key-123");
  EXPECT_EQ(entry->APIKeyHeader, c.wantStored);
  EXPECT_EQ(env.hostsFileText().find("api_key_header") != std::string::npos, !c.wantStored.empty());
  const auto seen = server.requests().at(0);
  EXPECT_EQ(seen.header(c.wantSentHeader), "key-123");
  EXPECT_FALSE(seen.hasHeader("Authorization"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, APIKeyLoginTest,
    ::testing::Values(APIKeyCase{"EmptyAnswerKeepsDefault", "", "key-123\n\n", "? Header name [X-API-Key]: ", "",
                                 "X-Api-Key"},
                      APIKeyCase{"AnswerSetsHeader", "", "key-123\n X-Key \n", "? Header name [X-API-Key]: ", "X-Key",
                                 "X-Key"},
                      APIKeyCase{"ManifestHeaderShown", "X-Gateway-Key", "key-123\n\n",
                                 "? Header name [X-Gateway-Key]: ", "X-Gateway-Key", "X-Gateway-Key"},
                      APIKeyCase{"EndOfInputKeepsDefault", "", "key-123", "? Header name [X-API-Key]: ", "",
                                 "X-Api-Key"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginTest, APIKeyWithTokenAsksNoHeader) {
  auto r = run(env.manifest(),
               {"auth", "login", "--hostname", server.url(), "--auth-type", "apikey", "--with-token", "--skip-validate"},
               "  the-key \nX-Other\n");
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.err, "✓ Logged in to " + server.url() + "\n");
  auto entry = env.loadHosts().Get(server.url());
  EXPECT_EQ(entry->APIKey, "the-key \nX-Other");  // the whole input, trimmed at both ends
  EXPECT_EQ(entry->APIKeyHeader, "");
}

TEST_F(LoginTest, NewEntryReplacesTheOldOneWhole) {
  config::HostEntry old;
  old.OAuthToken = "old";
  old.OAuthRefreshToken = "refresh";
  old.User = "someone";
  old.Insecure = true;
  config::HostEntry other;
  other.OAuthToken = "other";
  env.store({{server.url(), old}, {"other.example", other}});
  auto r = run(env.manifest(), {"auth", "login", "--hostname", server.url() + "/", "--with-token", "--skip-validate"},
               "new\n");
  ASSERT_TRUE(r.status) << r.status.error().text();
  config::HostEntry want;
  want.OAuthToken = "new";
  EXPECT_EQ(env.loadHosts().Get(server.url()), want);
  EXPECT_EQ(env.loadHosts().Get("other.example"), other);
}

TEST(LoginTLS, CertificateProblemGivesTheHint) {
  AuthEnv env;
  TestServer server(testkit::Scheme::Https);
  server.always(json(200, R"({"version":"1"})"));
  auto r = run(env.manifest(), {"auth", "login", "--hostname", server.hostPort(), "--with-token"}, "tok\n");
  ASSERT_FALSE(r.status);
  const std::string& text = r.status.error().text();
  EXPECT_TRUE(text.starts_with("credential validation failed against " + server.hostPort() + ": ")) << text;
  EXPECT_TRUE(text.ends_with("\n\nThe server uses a self-signed or non-standard certificate.\n"
                             "Re-run with --insecure to skip TLS verification (the choice is persisted per host)"))
      << text;
  EXPECT_FALSE(env.hostsFileExists());
}

TEST(LoginTLS, InsecureIsPersistedPerHost) {
  AuthEnv env;
  TestServer server(testkit::Scheme::Https);
  server.always(json(200, R"({"version":"1"})"));
  auto r = run(env.manifest(), {"--insecure", "auth", "login", "--hostname", server.hostPort(), "--with-token"},
               "tok\n");
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.err, "✓ Authenticated as 1\n✓ Logged in to " + server.hostPort() + "\n");
  auto entry = env.loadHosts().Get(server.hostPort());
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->Insecure);
  EXPECT_NE(env.hostsFileText().find("insecure: true"), std::string::npos);
}

TEST(LoginTLS, InsecureFailureHasNoHint) {
  AuthEnv env;
  TestServer server(testkit::Scheme::Https);
  server.always(json(403, "tls: in the body is not a certificate problem"));
  auto r = run(env.manifest(), {"--insecure", "auth", "login", "--hostname", server.hostPort(), "--with-token"},
               "tok\n");
  ASSERT_FALSE(r.status);
  EXPECT_EQ(r.status.error().text().find("self-signed"), std::string::npos) << r.status.error().text();
}

TEST(AuthTree, CommandsFlagsAndHelp) {
  AuthEnv env;
  auto root = testing::makeRoot(env.manifest());
  cli::Command* group = root->findChild("auth");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->shortHelp(), "Authenticate vorn with a host");
  EXPECT_FALSE(group->runnable());
  std::vector<std::string> names;
  for (auto* c : group->commands()) names.push_back(c->name() + ": " + c->shortHelp());
  EXPECT_EQ(names, (std::vector<std::string>{"login: Authenticate with a host", "logout: Remove authentication for a host",
                                             "status: View authentication status",
                                             "switch: Make a stored host the default",
                                             "token: Print the credential's secret for a host"}));
  cli::Command* hidden = root->findChild("login");
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->hidden());
  EXPECT_NE(hidden, group->findChild("login"));
  EXPECT_FALSE(group->findChild("login")->hidden());

  const cli::Flag* type = hidden->flags().lookup("auth-type");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->usage(), "Authentication type: bearer (default), apikey, basic, oauth");
  EXPECT_EQ(type->defaultText(), "");
  EXPECT_EQ(hidden->flags().lookup("provider")->usage(), "OAuth provider hint passed to the service");
  EXPECT_EQ(hidden->flags().lookup("with-token")->usage(), "Read token/key from stdin");
  EXPECT_EQ(hidden->flags().lookup("device-auth")->usage(), "Use OAuth device login");
  EXPECT_EQ(hidden->flags().lookup("skip-validate")->usage(), "Do not validate credentials against the server");
  EXPECT_EQ(hidden->flags().lookup("keyring")->usage(), "Store the secret in the OS keyring instead of the hosts file");

  AuthEnv withDefault(testing::loadManifest("cli:\n  name: vorn\nauth:\n  default_type: basic\n"));
  auto login = newLogin(testing::factoryFor(withDefault.manifest()));
  EXPECT_EQ(login->flags().lookup("auth-type")->usage(), "Authentication type: bearer, apikey, basic, oauth");
  EXPECT_EQ(login->flags().lookup("auth-type")->defaultText(), "basic");
}

TEST(AuthTree, ManifestDefaultTypeIsUsed) {
  AuthEnv env(testing::loadManifest("cli:\n  name: vorn\nauth:\n  default_type: basic\n"));
  auto r = run(env.manifest(), {"auth", "login", "--hostname", "h.example", "--skip-validate"}, "carol\nsecret\n");
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(env.loadHosts().Get("h.example")->BasicUser, "carol");
}

}  // namespace
}  // namespace ferno::auth

namespace ferno::auth {
namespace {

TEST(TLSFailure, RecognisesCertificateRefusals) {
  struct Case {
    Error err;
    bool want;
  } cases[] = {
      {Error("remote error: tls: bad certificate"), true},
      {wrap(http::transportFailure(http::TransportFailureKind::TLS, "SSL certificate problem: self-signed certificate"),
            "GET https://h/hello"),
       true},
      {wrap(http::transportFailure(http::TransportFailureKind::TLS,
                                   "SSL: no alternative certificate subject name matches target host name 'h'"),
            "GET https://h/hello"),
       true},
      {wrap(http::transportFailure(http::TransportFailureKind::Connect, "failed to connect to h port 443: connection refused"),
            "GET https://h/hello"),
       false},
      // The kind decides, not the wording.
      {Error("GET https://h/hello: SSL certificate problem: self-signed certificate"), false},
      {wrap(http::transportFailure(http::TransportFailureKind::DNS, "could not resolve host: h"), "GET https://h/hello"),
       false},
      {http::makeHTTPError(http::HTTPError{"GET", "https://h/hello", 495, "SSL: certificate required"}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isTLSFailure(c.err), c.want) << c.err.text();
}

}  // namespace
}  // namespace ferno::auth
