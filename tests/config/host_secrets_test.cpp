// The keyring half of the hosts store against a real Secret Service (a private gnome-keyring that the
// test's wrapper starts): every secret field goes in and comes back, none is left behind, and the
// file of a keyring entry never holds one.
#include <gtest/gtest.h>

#include "config/host_secrets.h"
#include "support/secret_service.h"
#include "tests/config/hosts_fixture.h"

namespace ferno::config {
namespace {

// Adds the keyring to the hosts file fixture, so a test can look at both places where a host's
// data may be kept.
class HostSecrets : public HostsFile {
 protected:
  std::shared_ptr<const SecretStore> keyring = secretService();
};

// Each secret value starts with "kr-" and no other field does, so one search for that prefix finds
// any secret that reached the file.
HostEntry everySecret() {
  return HostEntry{.AuthType = "bearer",
                   .User = "ana",
                   .OAuthToken = "kr-token",
                   .OAuthRefreshToken = "kr-refresh",
                   .APIKey = "kr-key",
                   .BasicUser = "ana",
                   .BasicPassword = "kr-password",
                   .SecretStore = std::string(kKeyringStore)};
}

// Reads the entry back as a request would: from the file, secrets from the keyring.
HostEntry reread(const SecretStore& keyring, std::string_view host) {
  // The helper returns a value, so it cannot use the ASSERT macros, which return from a void
  // function. It records failures with EXPECT and goes on with an empty entry, which then fails
  // the caller's comparison too.
  auto hosts = LoadHosts();
  EXPECT_TRUE(hosts) << hosts.error().text();
  auto entry = hosts->Get(host);
  EXPECT_TRUE(entry);
  auto full = withSecrets(keyring, host, entry.value_or(HostEntry{}));
  EXPECT_TRUE(full) << full.error().text();
  return full.value_or(HostEntry{});
}

TEST_F(HostSecrets, EverySecretRoundTripsThroughTheKeyringAndNoneReachesTheFile) {
  const HostEntry entry = everySecret();
  // The secrets are stored under a URL and read back below as "kr.test", so both spellings must
  // lead to the same keyring host.
  ASSERT_TRUE(storeKeyringSecrets(*keyring, "https://kr.test/", entry));
  Hosts hosts = load();
  hosts.Set("kr.test", entry);
  ASSERT_TRUE(hosts.Save());

  const std::string text = readAll(file);
  // The whole text is searched rather than single keys, so a secret written under an unexpected
  // key is found as well.
  EXPECT_EQ(text.find("kr-"), std::string::npos) << text;
  EXPECT_NE(text.find("secret_store: keyring"), std::string::npos) << text;
  EXPECT_EQ(reread(*keyring, "kr.test"), entry);
}

TEST_F(HostSecrets, AStoreWithFewerSecretsLeavesNoOldOneBehind) {
  ASSERT_TRUE(storeKeyringSecrets(*keyring, "few.test", everySecret()));
  // The second entry has an API key only. Storing it must replace that key and also remove the
  // token, refresh token and password of the first store.
  HostEntry fewer{.AuthType = "apikey", .APIKey = "kr-key-2", .SecretStore = std::string(kKeyringStore)};
  ASSERT_TRUE(storeKeyringSecrets(*keyring, "few.test", fewer));
  // The entry passed in names the keyring and holds no secret, so whatever comes back was read
  // from the keyring.
  auto read = withSecrets(*keyring, "few.test", HostEntry{.SecretStore = std::string(kKeyringStore)});
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->APIKey, "kr-key-2");
  EXPECT_EQ(read->OAuthToken, "");
  EXPECT_EQ(read->OAuthRefreshToken, "");
  EXPECT_EQ(read->BasicPassword, "");
}

TEST_F(HostSecrets, DeleteRemovesEverySecretOfThatHostOnly) {
  ASSERT_TRUE(storeKeyringSecrets(*keyring, "gone.test", everySecret()));
  ASSERT_TRUE(storeKeyringSecrets(*keyring, "kept.test", everySecret()));
  ASSERT_TRUE(deleteKeyringSecrets(*keyring, "gone.test"));
  // The lookups go straight to the keyring with the host and key attributes, one for each field in
  // the table. A result has two levels: the outer one tells whether the lookup worked, the inner
  // one whether an item was found. The second host shows that the delete is limited by host.
  for (const auto& field : secretFields()) {
    SCOPED_TRACE(field.key);
    auto gone = keyring->lookup({"vorn", {{"host", "gone.test"}, {"key", field.key}}});
    ASSERT_TRUE(gone) << gone.error().text();
    EXPECT_FALSE(gone->has_value());
    auto kept = keyring->lookup({"vorn", {{"host", "kept.test"}, {"key", field.key}}});
    ASSERT_TRUE(kept) << kept.error().text();
    EXPECT_TRUE(kept->has_value());
  }
  // Deleting again, with nothing there, is no error.
  EXPECT_TRUE(deleteKeyringSecrets(*keyring, "gone.test"));
}

TEST_F(HostSecrets, AFileEntryIsReturnedAsItIs) {
  // No secret store is named here, so the entry must come back unchanged even though the keyring
  // holds a full set of secrets for the same host.
  const HostEntry entry{.OAuthToken = "file-token"};
  ASSERT_TRUE(storeKeyringSecrets(*keyring, "file.test", everySecret()));
  auto read = withSecrets(*keyring, "file.test", entry);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, entry);
}

TEST(SecretService, SecretsAreExactBytesAndFoundOnlyByAllAttributes) {
  const auto keyring = secretService();
  // Characters outside ASCII and a line break show that the value is neither converted nor cut at
  // the end of a line.
  const std::string secret = "with spaces, ünïcode and a line\nbreak";
  const SecretItem item{"vorn-test", {{"host", "bytes.test"}, {"key", "k"}}};
  ASSERT_TRUE(keyring->store(item, "vorn test item", secret));
  auto found = keyring->lookup(item);
  ASSERT_TRUE(found) << found.error().text();
  EXPECT_EQ(found->value_or(""), secret);
  // Each of the next two lookups differs from the stored item in one part, first the key attribute
  // and then the schema name, and neither may find it.
  auto other = keyring->lookup({"vorn-test", {{"host", "bytes.test"}, {"key", "other"}}});
  ASSERT_TRUE(other) << other.error().text();
  EXPECT_FALSE(other->has_value());
  auto otherSchema = keyring->lookup({"vorn-other", {{"host", "bytes.test"}, {"key", "k"}}});
  ASSERT_TRUE(otherSchema) << otherSchema.error().text();
  EXPECT_FALSE(otherSchema->has_value());
  ASSERT_TRUE(keyring->clear(item));
  auto cleared = keyring->lookup(item);
  ASSERT_TRUE(cleared) << cleared.error().text();
  EXPECT_FALSE(cleared->has_value());
}

}  // namespace
}  // namespace ferno::config
