// `auth status` and `auth logout`.
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

#include "auth/status_command.h"
#include "runtime/credentials.h"
#include "support/out_stream.h"
#include "tests/auth/auth_harness.h"

namespace ferno::auth {
namespace {

using testing::AuthEnv;
using testing::run;

// Checks how host entries are masked and printed, then drives `auth status` and `auth logout`
// against a hosts file in a test environment. The masking and printing tests call the functions
// directly. The command tests store entries through AuthEnv, pass its manifest and an argument
// list to run, and examine the returned status, out and err: status blocks belong on out, the
// logout confirmation on err. Failures are compared by exact text where the program words them
// itself. This helper sets only the token and the user; such an entry prints as bearer though
// AuthType is never assigned here.
config::HostEntry bearer(std::string token, std::string user = "") {
  config::HostEntry e;
  e.OAuthToken = std::move(token);
  e.User = std::move(user);
  return e;
}

// The last four bytes show only when the value is longer than eight: nine bytes give "****fg12",
// so five stay hidden, while eight give the mask alone. The mask is four stars for 9 and for 12
// bytes, so it does not reveal the length.
TEST(MaskToken, KeepsTheLastFourBytesOfLongValues) {
  EXPECT_EQ(maskToken("abcdefgh1234"), "****1234");  // 12 bytes
  EXPECT_EQ(maskToken("abcdefg12"), "****fg12");     // 9 bytes
  EXPECT_EQ(maskToken("abcdefgh"), "****");          // exactly 8
  EXPECT_EQ(maskToken(""), "****");
}

// The type picks the field to mask. An apikey entry shows the tail of APIKey even when a token is
// also stored; a basic entry shows the user in full and nothing of the password.
TEST(MaskedCredential, ByType) {
  config::HostEntry key;
  key.AuthType = "apikey";
  key.APIKey = "key-0123456789";
  key.OAuthToken = "unused-token-xyz";
  EXPECT_EQ(maskedCredential(key), "****6789");
  config::HostEntry basic;
  basic.AuthType = "basic";
  basic.BasicUser = "alice";
  basic.BasicPassword = "secret";
  EXPECT_EQ(maskedCredential(basic), "alice:****");
  EXPECT_EQ(maskedCredential(bearer("tok-abcdefgh")), "****efgh");
  // An unrecognised type still gives a mask rather than the raw value. The token has five bytes,
  // too few for a tail.
  config::HostEntry odd = bearer("short");
  odd.AuthType = "other";
  EXPECT_EQ(maskedCredential(odd), "****");
}

// Blocks follow one another on the same stream with no separator. The login line appears only when
// LoginType is set, and the provider in brackets only when it is not empty. The first argument
// after the stream is the program name used in the login hint, hence `mycli` in the last block.
TEST(PrintStatus, Blocks) {
  ferno::StringOutStream out;
  config::HostEntry device = bearer("tok-abcdefgh", "dev@example.com");
  device.AuthType = "bearer";
  device.LoginType = "oauth_device";
  device.LoginProvider = "github";
  printStatus(out, "vorn", "gw.example", device);
  config::HostEntry noProvider = device;
  noProvider.LoginProvider = "";
  printStatus(out, "vorn", "b.example", noProvider);
  printStatus(out, "mycli", "c.example", bearer("x"));
  EXPECT_EQ(out.str(),
            "gw.example\n  ✓ Logged in as dev@example.com\n  ✓ Auth: bearer\n  ✓ Credential: ****efgh\n"
            "  ✓ Login: oauth_device (github)\n"
            "b.example\n  ✓ Logged in as dev@example.com\n  ✓ Auth: bearer\n  ✓ Credential: ****efgh\n"
            "  ✓ Login: oauth_device\n"
            "c.example\n  ✓ Logged in as (unknown — run `mycli auth login` to validate)\n  ✓ Auth: bearer\n"
            "  ✓ Credential: ****\n");
}

// The hosts file keeps what the server and the user gave; the status lines show it escaped.
TEST(PrintStatus, StoredTextShowsControlCharactersEscaped) {
  ferno::StringOutStream out;
  // The stored newline must come out as a backslash and an n; printed raw, it would let the user
  // text start a line that looks like a genuine Auth line. The check mark is printable UTF-8 and
  // passes through unchanged.
  config::HostEntry entry = bearer("tok-abcdefgh", "\x1b]0;owned\x07\x1b[2J1.0\n  \xe2\x9c\x93 Auth: fake");
  entry.LoginType = "oauth\x1b[8m";
  entry.LoginProvider = "\xc2\x9b" "31m";
  printStatus(out, "vorn", "gw\x1b[1m.example", entry);
  // Raw literals hold the escapes as visible backslashes; the ordinary literals between them hold
  // the real line breaks.
  EXPECT_EQ(out.str(), R"(gw\x1b[1m.example)" "\n  ✓ Logged in as " R"(\x1b]0;owned\a\x1b[2J1.0\n  )"
                       "✓ Auth: fake\n  ✓ Auth: bearer\n  ✓ Credential: ****efgh\n"
                       "  ✓ Login: " R"(oauth\x1b[8m (\u009b31m))" "\n");
}

TEST(Status, NoHostsIsNotAuthenticated) {
  AuthEnv env;
  auto r = run(env.manifest(), {"auth", "status"});
  ASSERT_FALSE(r.status);
  EXPECT_TRUE(is(r.status.error(), runtime::ErrNotAuthenticated));
  // The advice comes first and the general reason follows the colon, while is() still finds the
  // sentinel, so a caller need not parse the text.
  EXPECT_EQ(r.status.error().text(),
            "not logged in to any vorn host; run `vorn auth login` to authenticate: not authenticated");
  EXPECT_EQ(r.out, "");
}

TEST(Status, EmptyFileIsNotAuthenticatedEither) {
  AuthEnv env;
  env.store({{"a.example", bearer("t")}});
  // Logging out the only host leaves a file with an empty mapping, a different state from no file
  // at all. Status must treat both alike.
  ASSERT_TRUE(run(env.manifest(), {"auth", "logout"}).status);
  auto r = run(env.manifest(), {"auth", "status"});
  ASSERT_FALSE(r.status);
  EXPECT_TRUE(is(r.status.error(), runtime::ErrNotAuthenticated));
}

TEST(Status, AllHostsInSortedOrder) {
  AuthEnv env;
  config::HostEntry basic;
  basic.AuthType = "basic";
  basic.BasicUser = "bob";
  basic.BasicPassword = "pw";
  env.store({{"b.example", bearer("token-123456789012", "5.3.0")}, {"a.example", basic}});
  auto r = run(env.manifest(), {"auth", "status"});
  ASSERT_TRUE(r.status) << r.status.error().text();
  // The hosts were stored as b, then a, but print as a, then b. The first block says unknown
  // although BasicUser is set, because the login line reads User only.
  EXPECT_EQ(r.out,
            "a.example\n  ✓ Logged in as (unknown — run `vorn auth login` to validate)\n  ✓ Auth: basic\n"
            "  ✓ Credential: bob:****\n"
            "b.example\n  ✓ Logged in as 5.3.0\n  ✓ Auth: bearer\n  ✓ Credential: ****9012\n");
  EXPECT_EQ(r.err, "");
}

TEST(Status, OneHostUnderTheNameAsTyped) {
  AuthEnv env;
  env.store({{"a.example", bearer("t1")}, {"b.example", bearer("t2")}});
  // The scheme and the trailing slash are ignored when looking up b.example, yet the block is
  // headed by the text as typed.
  auto r = run(env.manifest(), {"auth", "status", "--hostname", "https://b.example/"});
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.out,
            "https://b.example/\n  ✓ Logged in as (unknown — run `vorn auth login` to validate)\n  ✓ Auth: bearer\n"
            "  ✓ Credential: ****\n");
}

TEST(Status, UnknownHost) {
  AuthEnv env;
  env.store({{"a.example", bearer("t1")}, {"b.example", bearer("t2")}});
  auto r = run(env.manifest(), {"auth", "status", "--hostname", "c.example"});
  ASSERT_FALSE(r.status);
  EXPECT_EQ(r.status.error().text(), "not logged in to c.example");
  // A named host that is missing is a different failure from having no login at all, so the
  // sentinel must not match here.
  EXPECT_FALSE(is(r.status.error(), runtime::ErrNotAuthenticated));
  EXPECT_EQ(r.out, "");
}

TEST(Status, UnreadableFileIsReturned) {
  AuthEnv env;
  env.store({{"a.example", bearer("t")}});
  {
    // The inner scope closes the stream, which flushes the broken text to disk before the command
    // reads it.
    std::ofstream broken(env.hostsFile(), std::ios::trunc);
    broken << "a.example: [not, a, mapping\n";
  }
  auto r = run(env.manifest(), {"auth", "status"});
  ASSERT_FALSE(r.status);
  // Only the prefix is compared, since the rest is the parser's own wording.
  EXPECT_TRUE(r.status.error().text().starts_with("parse " + env.hostsFile() + ": ")) << r.status.error().text();
}

TEST(Logout, OnlyHostLeavesAnEmptyMapping) {
  AuthEnv env;
  env.store({{"a.example", bearer("t")}});
  auto r = run(env.manifest(), {"auth", "logout"});
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.err, "✓ Logged out of a.example\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(env.hostsFileText(), "{}\n");
  // Rewriting the file must leave it readable and writable by its owner alone, as it holds
  // credentials.
  EXPECT_EQ(env.hostsFileMode(), 0600u);
}

TEST(Logout, NamedHostAsTyped) {
  AuthEnv env;
  env.store({{"a.example", bearer("t1")}, {"b.example", bearer("t2")}});
  auto r = run(env.manifest(), {"auth", "logout", "--hostname", "https://a.example/"});
  ASSERT_TRUE(r.status) << r.status.error().text();
  EXPECT_EQ(r.err, "✓ Logged out of https://a.example/\n");
  // Only the named host is removed; the other entry survives the rewrite.
  EXPECT_EQ(env.loadHosts().Names(), std::vector<std::string>{"b.example"});
}

struct LogoutFailure {
  const char* name;
  // Empty means that nothing is stored before the command runs.
  std::vector<std::pair<std::string, config::HostEntry>> stored;
  std::vector<std::string> args;
  std::string want;
};

class LogoutFailureTest : public ::testing::TestWithParam<LogoutFailure> {};

TEST_P(LogoutFailureTest, FailsAndKeepsTheFile) {
  AuthEnv env;
  if (!GetParam().stored.empty()) env.store(GetParam().stored);
  // Taken before the command, so that the later comparison shows a failed logout changed nothing.
  const std::string before = env.hostsFileText();
  auto r = run(env.manifest(), GetParam().args);
  ASSERT_FALSE(r.status);
  EXPECT_EQ(r.status.error().text(), GetParam().want);
  // Unlike status, logout does not report the sentinel even when no host is stored.
  EXPECT_FALSE(is(r.status.error(), runtime::ErrNotAuthenticated));
  EXPECT_EQ(env.hostsFileText(), before);
  EXPECT_EQ(r.err, "");
}

// SeveralHosts stores b, a, c and expects the names sorted in the message. The last argument turns
// each name into the test's suffix, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogoutFailureTest,
    ::testing::Values(
        LogoutFailure{"NoHosts", {}, {"auth", "logout"}, "not logged in to any host"},
        LogoutFailure{"SeveralHosts",
                      {{"b.example", bearer("1")}, {"a.example", bearer("2")}, {"c.example", bearer("3")}},
                      {"auth", "logout"},
                      "multiple hosts configured, specify --hostname (have: a.example, b.example, c.example)"},
        LogoutFailure{"UnknownHost", {{"a.example", bearer("1")}}, {"auth", "logout", "--hostname", "z.example"},
                      "not logged in to z.example"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ferno::auth
