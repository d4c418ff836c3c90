#include <gtest/gtest.h>

#include "runtime/credentials.h"
#include "runtime/host_resolution.h"
#include "tests/runtime/credentials/credentials_fixture.h"

namespace ferno::runtime {
namespace {

using config::HostEntry;
using testing_env::appliedHeaders;

class HostResolution : public testing_env::CredentialsTest {};

struct PrecedenceCase {
  const char* name;
  const char* flag;  // nullptr: not given
  const char* env;   // nullptr: unset
  const char* defaultHost;
  std::vector<const char*> storedHosts;
  const char* want;
};

class ResolveHostPrecedence : public HostResolution, public testing::WithParamInterface<PrecedenceCase> {};

TEST_P(ResolveHostPrecedence, FirstRuleThatGivesAValue) {
  const auto& c = GetParam();
  if (c.flag) setFlag("hostname", c.flag);
  if (c.env) env.set("VORN_HOST", c.env);
  for (const char* h : c.storedHosts) store(h, HostEntry{.OAuthToken = "t"});
  auto host = resolveHost(*op, *factory, c.defaultHost);
  ASSERT_TRUE(host) << host.error().text();
  EXPECT_EQ(*host, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ResolveHostPrecedence,
    testing::Values(
        PrecedenceCase{"FlagNormalisedBeatsVariable", "https://gw.internal/", "env.test", "def.test", {"s.test"}, "gw.internal"},
        PrecedenceCase{"VariableBeatsDefault", nullptr, " https://env.test/ ", "def.test", {"s.test"}, "env.test"},
        PrecedenceCase{"EmptyVariableIsNotAValue", nullptr, "", "def.test", {}, "def.test"},
        PrecedenceCase{"DefaultBeatsHostsFile", nullptr, nullptr, "https://def.test/", {"s.test"}, "def.test"},
        PrecedenceCase{"OnlyStoredHost", nullptr, nullptr, "", {"https://s.test"}, "s.test"},
        PrecedenceCase{"DefaultNormalisingToEmptyFallsThrough", nullptr, nullptr, " / ", {"s.test"}, "s.test"},
        // A flag value is returned after normalising even when nothing is left of it.
        PrecedenceCase{"FlagNormalisingToEmpty", "/", "env.test", "def.test", {}, ""},
        PrecedenceCase{"PlainHTTPKeepsScheme", "http://localhost:8080/", nullptr, "", {}, "http://localhost:8080"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostResolution, HostVariableComesFromTheManifest) {
  bindManifest("cli: {name: vorn, host_env: TARGET}\n");
  env.set("VORN_HOST", "ignored.test");
  env.set("TARGET", "target.test");
  EXPECT_EQ(resolveHost(*op, *factory, "def.test").value_or("?"), "target.test");
}

TEST_F(HostResolution, NoHostAnywhereIsNotAuthenticated) {
  auto host = resolveHost(*op, *factory, "");
  ASSERT_FALSE(host);
  EXPECT_TRUE(is(host.error(), ErrNotAuthenticated));
  EXPECT_EQ(host.error().text(),
            "not logged in to any vorn host; run `vorn auth login` to authenticate: not authenticated");
}

TEST_F(HostResolution, SeveralStoredHostsNeedAChoice) {
  store("b.test", HostEntry{.OAuthToken = "t"});
  store("a.test", HostEntry{.OAuthToken = "t"});
  auto host = resolveHost(*op, *factory, "");
  ASSERT_FALSE(host);
  EXPECT_EQ(host.error().text(), "multiple hosts configured ([a.test b.test]); specify --hostname or $VORN_HOST");
  EXPECT_FALSE(is(host.error(), ErrNotAuthenticated));
}

TEST_F(HostResolution, UnreadableHostsFileIsReturned) {
  writeHostsFile("h: [broken\n");
  auto host = resolveHost(*op, *factory, "");
  ASSERT_FALSE(host);
  EXPECT_TRUE(host.error().text().starts_with("parse " + hostsFile() + ": ")) << host.error().text();
}

TEST_F(HostResolution, RootWithoutGlobalFlagsReadsThemAsEmpty) {
  auto bare = cli::newCommand("bare");
  env.set("VORN_HOST", "env.test");
  EXPECT_EQ(resolveHost(*bare, *factory, "").value_or("?"), "env.test");
}

// --- Loading for authenticated and public operations.

TEST_F(HostResolution, StoredBearerEntryBecomesTheCredential) {
  setFlag("hostname", "https://gw.internal/");
  store("gw.internal", HostEntry{.OAuthToken = "tok"});
  auto opts = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(opts) << opts.error().text();
  EXPECT_EQ(opts->Host, "gw.internal");
  ASSERT_TRUE(opts->Client.Auth);
  EXPECT_EQ(appliedHeaders(*opts->Client.Auth).get("Authorization"), "Bearer tok");
  EXPECT_FALSE(opts->Client.Insecure);
  // This build's manifest has no login block, so no refresh callback is ever set.
  EXPECT_FALSE(opts->Client.RefreshAuth);
  EXPECT_EQ(opts->Client.Timeout.count(), 0);
  EXPECT_TRUE(opts->Client.Headers.empty());
}

TEST_F(HostResolution, HostNotStoredFailsForAuthenticatedAndProceedsForPublic) {
  setFlag("hostname", "gw.internal");
  store("other.test", HostEntry{.OAuthToken = "tok", .Insecure = true});
  auto strict = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().text(), "not authenticated to gw.internal (run: vorn auth login --hostname gw.internal)");
  EXPECT_FALSE(is(strict.error(), ErrNotAuthenticated));

  auto lenient = tryLoadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(lenient) << lenient.error().text();
  EXPECT_EQ(lenient->Host, "gw.internal");
  EXPECT_FALSE(lenient->Client.Auth);
  EXPECT_FALSE(lenient->Client.Insecure);
  setFlag("insecure", "true");
  lenient = tryLoadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(lenient);
  EXPECT_TRUE(lenient->Client.Insecure);
  EXPECT_FALSE(lenient->Client.Auth);
}

TEST_F(HostResolution, ResolutionErrorsReachPublicOperationsToo) {
  auto lenient = tryLoadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_FALSE(lenient);
  EXPECT_TRUE(is(lenient.error(), ErrNotAuthenticated));
}

struct InsecureCase {
  bool stored;
  bool flag;
  bool want;
};

class InsecureRule : public HostResolution, public testing::WithParamInterface<InsecureCase> {};

TEST_P(InsecureRule, FlagAddsButNeverCancels) {
  setFlag("hostname", "gw.internal");
  if (GetParam().flag) setFlag("insecure", "true");
  store("gw.internal", HostEntry{.OAuthToken = "tok", .Insecure = GetParam().stored});
  auto opts = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(opts) << opts.error().text();
  EXPECT_EQ(opts->Client.Insecure, GetParam().want);
  auto pub = tryLoadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(pub);
  EXPECT_EQ(pub->Client.Insecure, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsecureRule,
                         testing::Values(InsecureCase{false, false, false}, InsecureCase{true, false, true},
                                         InsecureCase{false, true, true}, InsecureCase{true, true, true}));

TEST_F(HostResolution, UnknownStoredTypeFailsOrSendsNothing) {
  setFlag("hostname", "gw.internal");
  setFlag("insecure", "true");
  store("gw.internal", HostEntry{.AuthType = "token", .OAuthToken = "tok", .Insecure = true});
  auto strict = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().text(), "unknown auth type: \"token\"");
  auto lenient = tryLoadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient->Host, "gw.internal");
  EXPECT_FALSE(lenient->Client.Auth);
  EXPECT_FALSE(lenient->Client.Insecure) << "no credential and no TLS exception when the entry is unusable";
}

TEST_F(HostResolution, BrokenHostsFileFailsOrSendsNothing) {
  setFlag("hostname", "gw.internal");
  setFlag("insecure", "true");
  writeHostsFile("gw.internal: {oauth_expires_at: soon}\n");
  auto strict = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_FALSE(strict);
  EXPECT_TRUE(strict.error().text().starts_with("parse " + hostsFile() + ": ")) << strict.error().text();
  auto lenient = tryLoadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(lenient);
  EXPECT_EQ(lenient->Host, "gw.internal");
  EXPECT_FALSE(lenient->Client.Auth);
  EXPECT_FALSE(lenient->Client.Insecure);
}

}  // namespace
}  // namespace ferno::runtime

namespace ferno::runtime {
namespace {

// The default mark is the last rule before "several hosts": every named host still wins over it.
TEST_F(HostResolution, DefaultMarkChoosesAmongSeveralStoredHosts) {
  store("a.test", HostEntry{.OAuthToken = "t"});
  store("b.test", HostEntry{.OAuthToken = "t", .Default = true});
  store("c.test", HostEntry{.OAuthToken = "t"});
  EXPECT_EQ(resolveHost(*op, *factory, "").value_or("?"), "b.test");
  EXPECT_EQ(resolveHost(*op, *factory, "def.test").value_or("?"), "def.test");
  env.set("VORN_HOST", "env.test");
  EXPECT_EQ(resolveHost(*op, *factory, "def.test").value_or("?"), "env.test");
  setFlag("hostname", "flag.test");
  EXPECT_EQ(resolveHost(*op, *factory, "def.test").value_or("?"), "flag.test");
}

// VORN_TOKEN replaces the stored credential on both kinds of operation, is never refreshed, and
// keeps the host's stored choice to skip certificate checks; without one the stored entry counts.
TEST_F(HostResolution, TokenVariableReplacesTheStoredCredential) {
  bindManifest(testing_env::kRefreshManifest);
  store("s.test", HostEntry{.OAuthToken = "stored", .OAuthRefreshToken = "r", .OAuthExpiresAt = 1, .Insecure = true});
  setFlag("hostname", "s.test");
  factory->EnvToken = [] { return std::string("from-env"); };
  for (auto load : {&loadHostOptionsMaybeRefresh, &tryLoadHostOptionsMaybeRefresh}) {
    auto opts = load(*op, factory, "", true);
    ASSERT_TRUE(opts) << opts.error().text();
    ASSERT_TRUE(opts->Client.Auth);
    EXPECT_EQ(appliedHeaders(*opts->Client.Auth).get("Authorization"), "Bearer from-env");
    EXPECT_TRUE(opts->Client.Insecure);
    EXPECT_FALSE(opts->Client.RefreshAuth);
  }
  // Not stored at all: the variable is enough for an operation that needs a credential.
  setFlag("hostname", "new.test");
  auto fresh = loadHostOptionsMaybeRefresh(*op, factory, "", true);
  ASSERT_TRUE(fresh) << fresh.error().text();
  EXPECT_EQ(appliedHeaders(*fresh->Client.Auth).get("Authorization"), "Bearer from-env");
  EXPECT_FALSE(fresh->Client.Insecure);

  factory->EnvToken = [] { return std::string(); };
  auto none = loadHostOptionsMaybeRefresh(*op, factory, "", false);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "not authenticated to new.test (run: vorn auth login --hostname new.test)");
}

}  // namespace
}  // namespace ferno::runtime
