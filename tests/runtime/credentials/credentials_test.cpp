#include <gtest/gtest.h>

#include "runtime/credentials.h"
#include "tests/runtime/credentials/credentials_fixture.h"

namespace ferno::runtime {
namespace {

using config::HostEntry;
using testing_env::appliedHeaders;

class Credentials : public testing_env::CredentialsTest {};

TEST_F(Credentials, NotLoggedInErrorWrapsTheMarker) {
  Error e = NewNotAuthenticatedError();
  EXPECT_EQ(e.text(),
            "not logged in to any vorn host; run `vorn auth login` to authenticate: not authenticated");
  EXPECT_TRUE(is(e, ErrNotAuthenticated));
  EXPECT_TRUE(is(wrap(e, "outer"), ErrNotAuthenticated));
  EXPECT_EQ(ErrNotAuthenticated.text(), "not authenticated");
  // Only identity counts: an error with the same text is not the marker.
  EXPECT_FALSE(is(Error("not authenticated"), ErrNotAuthenticated));
}

TEST_F(Credentials, MessagesUseTheManifestName) {
  bindManifest("cli: {name: acme}\n");
  EXPECT_EQ(NewNotAuthenticatedError().text(),
            "not logged in to any acme host; run `acme auth login` to authenticate: not authenticated");
  EXPECT_EQ(notAuthenticatedToHost("gw.test").text(), "not authenticated to gw.test (run: acme auth login --hostname gw.test)");
}

TEST_F(Credentials, NotAuthenticatedToHostIsAGeneralError) {
  Error e = notAuthenticatedToHost("gw.internal");
  EXPECT_EQ(e.text(), "not authenticated to gw.internal (run: vorn auth login --hostname gw.internal)");
  EXPECT_FALSE(is(e, ErrNotAuthenticated));
}

TEST_F(Credentials, NotAuthenticatedToHostHidesAPasswordInTheHost) {
  EXPECT_EQ(notAuthenticatedToHost("http://u:canary-3c@gw.test:8080").text(),
            "not authenticated to http://u:***@gw.test:8080 (run: vorn auth login --hostname http://u:***@gw.test:8080)");
}

struct AuthCase {
  const char* name;
  HostEntry entry;
  const char* header;  // header expected, or nullptr for none
  const char* value;
};

class NewAuthFromHostTest : public Credentials, public testing::WithParamInterface<AuthCase> {};

TEST_P(NewAuthFromHostTest, AppliesTheStoredCredential) {
  const auto& c = GetParam();
  auto auth = NewAuthFromHost(c.entry);
  ASSERT_TRUE(auth) << auth.error().text();
  http::Header h = appliedHeaders(**auth);
  if (!c.header) {
    EXPECT_TRUE(h.empty()) << h.begin()->first;
    return;
  }
  EXPECT_EQ(h.entries().size(), 1u);
  ASSERT_TRUE(h.entries().contains(c.header)) << h.begin()->first;
  EXPECT_EQ(h.get(c.header), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Types, NewAuthFromHostTest,
    testing::Values(
        AuthCase{"EmptyTypeIsBearer", HostEntry{.OAuthToken = "tok"}, "Authorization", "Bearer tok"},
        AuthCase{"Bearer", HostEntry{.AuthType = "bearer", .OAuthToken = "tok", .APIKey = "k"}, "Authorization",
                 "Bearer tok"},
        AuthCase{"BearerWithoutToken", HostEntry{.AuthType = "bearer"}, nullptr, nullptr},
        AuthCase{"APIKeyCustomHeader", HostEntry{.AuthType = "apikey", .APIKey = "k1", .APIKeyHeader = "x-custom-key"},
                 "X-Custom-Key", "k1"},
        AuthCase{"APIKeyDefaultHeader", HostEntry{.AuthType = "apikey", .OAuthToken = "t", .APIKey = "k1"},
                 "X-Api-Key", "k1"},
        AuthCase{"Basic", HostEntry{.AuthType = "basic", .BasicUser = "ana", .BasicPassword = "pw"}, "Authorization",
                 "Basic YW5hOnB3"},
        AuthCase{"BasicWithoutUser", HostEntry{.AuthType = "basic", .BasicPassword = "pw"}, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Credentials, UnknownTypeIsQuoted) {
  for (const char* type : {"token", "Bearer", "oauth"}) {
    auto auth = NewAuthFromHost(HostEntry{.AuthType = type, .OAuthToken = "t"});
    ASSERT_FALSE(auth) << type;
    EXPECT_EQ(auth.error().text(), std::string("unknown auth type: \"") + type + "\"");
  }
}

}  // namespace
}  // namespace ferno::runtime
