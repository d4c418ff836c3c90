/*
 * Checks the text form of the hosts table in both directions: what the serializer writes byte for
 * byte, what the parser accepts, and what its errors say. Most cases need no file, because both
 * functions work on strings. The serializer takes a map and so writes in key order, while the
 * parser returns a list of pairs in document order. The round trip tests join the two by putting
 * the parsed pairs back into a map. Error texts are compared whole, since they must not repeat a
 * value that may be a secret.
 */
#include <gtest/gtest.h>

#include "config/hosts_format.h"

namespace ferno::config {
namespace {

// An empty table is still written as a mapping, since an empty document would hold no mapping at
// all.
TEST(HostsFormat, NoHostsIsEmptyFlowMapping) { EXPECT_EQ(serializeHosts({}), "{}\n"); }

TEST(HostsFormat, SortedKeysFieldOrderFourSpaceIndentOnlyNonEmpty) {
  // The entries are added out of order to show that the output follows the map. Keys compare by
  // byte, so "A.test" comes before "a.test": 'A' is 0x41 and 'a' is 0x61.
  std::map<std::string, HostEntry> entries;
  entries["b.test"] = HostEntry{.AuthType = "basic", .BasicUser = "ana", .BasicPassword = "pw"};
  entries["A.test"] = HostEntry{.AuthType = "bearer",
                                .LoginType = "oauth_device",
                                .LoginProvider = "gh",
                                .User = "ana",
                                .OAuthToken = "tok",
                                .OAuthRefreshToken = "ref",
                                .OAuthExpiresAt = 1700000000,
                                .APIKey = "k",
                                .APIKeyHeader = "X-Key",
                                .Insecure = true};
  // Zero and false are set by hand here, and neither is written. A reader gets the same values
  // from the missing keys.
  entries["a.test"] = HostEntry{.OAuthToken = "t", .OAuthExpiresAt = 0, .Insecure = false};
  // An entry without fields is written as `{}` so that the host itself is not lost.
  entries["c.test"] = HostEntry{};
  EXPECT_EQ(serializeHosts(entries),
            "A.test:\n"
            "    auth_type: bearer\n"
            "    login_type: oauth_device\n"
            "    login_provider: gh\n"
            "    user: ana\n"
            "    oauth_token: tok\n"
            "    oauth_refresh_token: ref\n"
            "    oauth_expires_at: 1700000000\n"
            "    api_key: k\n"
            "    api_key_header: X-Key\n"
            "    insecure: true\n"
            "a.test:\n"
            "    oauth_token: t\n"
            "b.test:\n"
            "    auth_type: basic\n"
            "    basic_user: ana\n"
            "    basic_password: pw\n"
            "c.test: {}\n");
}

TEST(HostsFormat, ParseKeepsDocumentOrderAndIgnoresUnknownKeys) {
  // The hosts stand in reverse name order, so a parser that sorted them would fail. An unknown key
  // is skipped without an error, and a host with no value after its colon counts as an empty
  // entry.
  auto parsed = parseHosts("z.test:\n    oauth_token: a\n    colour: red\na.test:\n    insecure: true\nnull.test:\n");
  ASSERT_TRUE(parsed) << parsed.error().text();
  ASSERT_EQ(parsed->size(), 3u);
  EXPECT_EQ((*parsed)[0].first, "z.test");
  EXPECT_EQ((*parsed)[0].second.OAuthToken, "a");
  EXPECT_EQ((*parsed)[1].first, "a.test");
  EXPECT_TRUE((*parsed)[1].second.Insecure);
  EXPECT_EQ((*parsed)[2].second, HostEntry{});
}

TEST(HostsFormat, WrongTypesFail) {
  // The cases go from the inside out: a word and a fraction for an integer, a word for a boolean,
  // a list for a string, then a list in place of an entry, and last a document that is plain text
  // or a list.
  for (const char* text : {"h: {oauth_expires_at: soon}\n", "h: {oauth_expires_at: 1.5}\n", "h: {insecure: maybe}\n",
                           "h: {oauth_token: [a]}\n", "h: [a]\n", "just text\n", "[a, b]\n"}) {
    EXPECT_FALSE(parseHosts(text)) << text;
  }
}

struct ParseErrorCase {
  const char* text;
  const char* want;
};

class HostsParseErrors : public testing::TestWithParam<ParseErrorCase> {};

// Values may be secrets: a parse error names the line and the key, never what was written there.
TEST_P(HostsParseErrors, NameLineAndKeyButNoValue) {
  // The texts contain the marker "C4n4ry" where a user's value would be. The last check repeats
  // what the exact comparison shows, but it also holds if someone changes an expected message so
  // that it includes the value.
  auto parsed = parseHosts(GetParam().text);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().text(), GetParam().want);
  EXPECT_EQ(parsed.error().text().find("C4n4ry"), std::string::npos);
}

// Lines and columns count from 1. In `    api_key: "C4n4ry\C4n4ry"` the opening quote is at column
// 14 and the marker fills 15 to 20, so the bad escape is at 21. With `\U` at 21 and 22, the hex
// digits are expected from 23. In the unquoted case the value fills 14 to 19 and the second colon
// is at 20.
INSTANTIATE_TEST_SUITE_P(
    Documents, HostsParseErrors,
    testing::Values(
        ParseErrorCase{"h:\n    oauth_expires_at: C4n4ry-s3cret\n",
                       "yaml: line 2: key \"oauth_expires_at\": cannot unmarshal !!str into int64"},
        ParseErrorCase{"h:\n    user: ana\n    insecure: C4n4ry-s3cret\n",
                       "yaml: line 3: key \"insecure\": cannot unmarshal !!str into bool"},
        ParseErrorCase{"h: {oauth_token: [C4n4ry-s3cret]}\n",
                       "yaml: line 1: key \"oauth_token\": cannot unmarshal !!seq into string"},
        ParseErrorCase{"a.test: {}\nb.test: C4n4ry-s3cret\n",
                       "yaml: line 2: key \"b.test\": cannot unmarshal !!str into HostEntry"},
        ParseErrorCase{"C4n4ry-s3cret\n", "yaml: line 1: cannot unmarshal !!str into map[string]HostEntry"},
        ParseErrorCase{"[C4n4ry-s3cret]: {}\n", "yaml: line 1: cannot unmarshal !!seq into string"},
        // The parser's own messages name the place, never the text there.
        ParseErrorCase{"h:\n    api_key: \"C4n4ry\\C4n4ry\"\n",
                       "yaml: line 2, column 21: found unknown escape character"},
        ParseErrorCase{"h:\n    api_key: \"C4n4ry\\UC4n4ry0\"\n",
                       "yaml: line 2, column 23: did not find expected hexdecimal number"},
        ParseErrorCase{"h:\n    api_key: \"\\UFFFFFFFF C4n4ry\"\n", "yaml: line 2, column 17: found invalid Unicode character escape code"},
        ParseErrorCase{"h:\n    api_key: C4n4ry: s3cret\n", "yaml: line 2, column 20: mapping values are not allowed in this context"},
        // Bytes a save could not write back (two such keys would become one).
        ParseErrorCase{"h:\n    user: u\n    api_key: C4n4ry\xff\n", "yaml: line 3: invalid UTF-8"}));

TEST(HostsFormat, ValuesThatNeedQuotesReadBackUnchanged) {
  std::map<std::string, HostEntry> entries;
  // Written plain, these would be read as something else (an empty value, a boolean, null, a
  // number) or would break the syntax: a colon and space, a comment sign, outer spaces, an
  // indicator at the start. U+0085 and U+2028 count as line breaks in some YAML versions. A few,
  // such as "José", are there to show that ordinary text passes too.
  const char* values[] = {"", "true", "No", "null", "~", "123", "-1.5e3", "0x1F", "10.0.0.1", "2024-01-02",
                          "a: b", "a #b", "key:", " lead", "trail ", "- item", "---", "*ref", "{a}", "'q",
                          "p\"a\\s", "line\nbreak", "tab\there", "nel\u0085x", "ls\u2028x", "José", "@x"};
  int i = 0;
  // The value goes into two fields, and the counter gives each one its own host, from h0.test to
  // h26.test, so a failure can be traced to a value.
  for (const char* v : values) entries["h" + std::to_string(i++) + ".test"] = HostEntry{.User = v, .APIKey = v};
  entries["http://localhost:8080"] = HostEntry{.OAuthToken = "t"};
  entries["10.0.0.1:443"] = HostEntry{.OAuthToken = "t"};
  // Keys too long to stand before a colon, plain and quoted, with and without fields.
  entries[std::string(1100, 'h') + ".test"] = HostEntry{.OAuthToken = "t"};
  // YAML allows at most 1024 characters for a key written directly before its colon. This one has
  // no fields, so the long form is also tried with an empty entry.
  entries["http://x.test:1/" + std::string(1100, 'p')] = HostEntry{};
  auto parsed = parseHosts(serializeHosts(entries));
  ASSERT_TRUE(parsed) << parsed.error().text();
  // The map drops the document order, which this test is not about, and can be compared with the
  // input directly.
  std::map<std::string, HostEntry> back(parsed->begin(), parsed->end());
  EXPECT_EQ(back, entries);
}

// An entry whose secrets live in the keyring never writes one to the file, even when it holds them;
// the default mark and the store's name are written and read back like every other field.
TEST(HostsFormat, KeyringEntryKeepsItsSecretsOutOfTheFile) {
  std::map<std::string, HostEntry> entries;
  // The entry holds all four secrets. The user names and the expiry time are not secrets, so they
  // stay in the file.
  entries["k.test"] = HostEntry{.AuthType = "bearer",
                                .User = "ana",
                                .OAuthToken = "tok",
                                .OAuthRefreshToken = "ref",
                                .OAuthExpiresAt = 1700000000,
                                .APIKey = "key",
                                .BasicUser = "ana",
                                .BasicPassword = "pw",
                                .SecretStore = "keyring",
                                .Default = true};
  // This entry names no secret store, so its token is written. The two together show that the
  // store's name decides, not the field.
  entries["f.test"] = HostEntry{.OAuthToken = "tok", .Default = true};
  const std::string text = serializeHosts(entries);
  EXPECT_EQ(text,
            "f.test:\n"
            "    oauth_token: tok\n"
            "    default: true\n"
            "k.test:\n"
            "    auth_type: bearer\n"
            "    user: ana\n"
            "    oauth_expires_at: 1700000000\n"
            "    basic_user: ana\n"
            "    secret_store: keyring\n"
            "    default: true\n");
  // The braces form a list with a single element, so the body runs once, with the parse result as
  // a constant.
  for (const auto& read : {parseHosts(text)}) {
    ASSERT_TRUE(read) << read.error().text();
    ASSERT_EQ(read->size(), 2u);
    EXPECT_TRUE((*read)[0].second.Default);
    // The expected entry has no secrets: what was left out of the file reads back as empty, and
    // everything else is equal.
    EXPECT_EQ((*read)[1].second, (HostEntry{.AuthType = "bearer",
                                            .User = "ana",
                                            .OAuthExpiresAt = 1700000000,
                                            .BasicUser = "ana",
                                            .SecretStore = "keyring",
                                            .Default = true}));
  }
}

TEST(HostsFormat, PlainWhereNoQuotesAreNeeded) {
  std::map<std::string, HostEntry> entries;
  // A colon ends a key only when a space or line end follows, so the ones in this URL need no
  // quotes.
  entries["http://localhost:8080"] = HostEntry{.OAuthToken = "eyJhbGciOi.J9-_x"};
  EXPECT_EQ(serializeHosts(entries), "http://localhost:8080:\n    oauth_token: eyJhbGciOi.J9-_x\n");
  entries.clear();
  // As plain text this token would be read as a boolean, so the quotes keep it a string.
  entries["gw.internal"] = HostEntry{.OAuthToken = "true"};
  EXPECT_EQ(serializeHosts(entries), "gw.internal:\n    oauth_token: \"true\"\n");
}

}  // namespace
}  // namespace ferno::config
