// The program run over a factory whose parts are replaced: a hosts store in a temporary file, a
// transport that answers from a script, fixed build strings. HOME and the configuration folder
// variable point at an empty folder, so a command that read its credential through them instead of
// the factory would find none and fail.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/embedded_manifest.h"
#include "config/hosts.h"
#include "ferno/app.h"
#include "generated/modules.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "support/secret_service.h"
#include "tests/runtime/invocation/fake_transport.h"
#include "tests/testkit/scoped_env.h"
#include "tests/testkit/temp_dir.h"

namespace ferno {
namespace {

// Each test edits base_ and then calls vorn, possibly several times. Runs within one test share
// the hosts file, the transport and any keyring, so a login in one run is visible to the next; the
// streams are new for each run.
class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", tmp_.path() / "elsewhere");
    env_.set("VORN_CONFIG_DIR", tmp_.path() / "elsewhere");
    env_.unset("XDG_CONFIG_HOME");
    env_.unset("VORN_HOST");
    env_.unset("VORN_TOKEN");
    auto manifest = config::Load(config::kEmbeddedManifest);
    ASSERT_TRUE(manifest) << manifest.error().text();
    base_ = runtime::newFactory(*manifest, out_, err_, in_);
    // The path is captured by value and the file is loaded anew on each call, so a run sees what
    // an earlier run saved.
    base_->Hosts = [path = (tmp_.path() / "hosts.yml").string()] { return config::loadHostsAt(path); };
    // The factory and the test hold the same transport object, which lets a test queue replies in
    // script and inspect sent after the factory was built.
    base_->Transport = [transport = transport_] { return transport; };
    base_->Build = {"v9.9.9", "abc1234", "2030-01-02T03:04:05Z"};
  }

  struct Outcome {
    int status;
    std::string out, err;
  };
  // Runs one command line on a copy of base_. The copy receives pointers to streams local to this
  // call, so base_ itself never keeps a pointer to a stream that is gone. Changes a test makes to
  // base_ take effect from the next call.
  Outcome vorn(std::vector<std::string> args, const std::string& input = "") {
    StringOutStream out, err;
    StringInStream in(input);
    auto f = std::make_shared<Factory>(*base_);
    f->Out = &out;
    f->Err = &err;
    f->In = &in;
    f->Mount = generated::MountModules;
    const int status = run(f, std::move(args));
    return {status, out.str(), err.str()};
  }

  // Declared first and therefore destroyed last, after the factory and the transport that the
  // tests use with it.
  testkit::TempDir tmp_;
  testkit::ScopedEnv env_;
  StringOutStream out_, err_;
  StringInStream in_;
  std::shared_ptr<runtime::testing::FakeTransport> transport_ = std::make_shared<runtime::testing::FakeTransport>();
  std::shared_ptr<Factory> base_;
};

TEST_F(FactoryTest, LoginStatusAndAnOperationUseItsHostsStoreAndTransport) {
  Outcome login = vorn({"auth", "login", "--hostname", "gw.test", "--with-token", "--skip-validate"}, "stored-token\n");
  ASSERT_EQ(login.status, 0) << login.err;
  EXPECT_EQ(login.err, "✓ Logged in to gw.test\n");

  Outcome status = vorn({"auth", "status"});
  ASSERT_EQ(status.status, 0) << status.err;
  // Compares the first line only, which names the host; the rest of the status text is left open.
  EXPECT_EQ(status.out.substr(0, status.out.find('\n')), "gw.test");

  // The reply must be queued before the run that consumes it.
  transport_->script.push_back({.status = 200, .body = R"({"alias":"first"})"});
  Outcome get = vorn({"keys", "get-key", "--key-id", "k1", "-o", "json"});
  ASSERT_EQ(get.status, 0) << get.err;
  // The compact body comes back indented by two spaces and ends with a newline.
  EXPECT_EQ(get.out, "{\n  \"alias\": \"first\"\n}\n");
  // The transport is shared by all three runs, so a count of one also shows that the login with
  // --skip-validate and the status command sent nothing.
  ASSERT_EQ(transport_->sent.size(), 1u);
  EXPECT_EQ(transport_->sent[0].url, "https://gw.test/vorn/keys/k1");
  EXPECT_EQ(transport_->sent[0].header.get("Authorization"), "Bearer stored-token");
}

// Nothing has written hosts.yml here, so the store is loaded from a file that does not exist. The
// command must stop with status 4 before a request reaches the transport.
TEST_F(FactoryTest, AnEmptyHostsStoreIsNotAuthenticated) {
  Outcome get = vorn({"keys", "get-key", "--key-id", "k1"});
  EXPECT_EQ(get.status, 4);
  EXPECT_TRUE(transport_->sent.empty());
  EXPECT_EQ(vorn({"auth", "status"}).status, 4);
}

// A keyring held in memory, standing in for the Secret Service to show that commands reach the
// keyring only through the factory (the real one is tested against a real daemon elsewhere).
class MapKeyring : public SecretStore {
 public:
  // Flattens an item into one map key, for example "vorn|host=gw.test|key=oauth_token". Attributes
  // are joined in the order the item yields them.
  static std::string key(const SecretItem& item) {
    std::string k = item.schema;
    for (const auto& [name, value] : item.attributes) k += "|" + name + "=" + value;
    return k;
  }
  // Storing under an existing key replaces the secret. The unnamed middle argument is ignored.
  Status store(const SecretItem& item, std::string_view, std::string_view secret) const override {
    items[key(item)] = std::string(secret);
    return {};
  }
  // A missing item is a successful lookup with an empty optional, not an error.
  Result<std::optional<std::string>> lookup(const SecretItem& item) const override {
    auto it = items.find(key(item));
    if (it == items.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  // Clearing an item that is not there succeeds too.
  Status clear(const SecretItem& item) const override {
    items.erase(key(item));
    return {};
  }
  // Mutable because the overridden methods are const yet have to change the map.
  mutable std::map<std::string, std::string> items;
};

TEST_F(FactoryTest, TokenVariableAndKeyringComeFromIt) {
  // Differs from the factory's token, so the Authorization header shows which of the two was used.
  env_.set("VORN_TOKEN", "from-the-environment");
  base_->EnvToken = [] { return std::string("from-the-factory"); };
  transport_->script.push_back({.status = 200, .body = "{}"});
  // No host is stored yet, so it has to be named on the command line.
  Outcome get = vorn({"keys", "get-key", "--key-id", "k1", "--hostname", "gw.test"});
  ASSERT_EQ(get.status, 0) << get.err;
  ASSERT_EQ(transport_->sent.size(), 1u);
  EXPECT_EQ(transport_->sent[0].header.get("Authorization"), "Bearer from-the-factory");

  // VORN_TOKEN stays set from here on. The later "kept-token" result therefore also shows that the
  // variable is not read behind the factory's back.
  base_->EnvToken = nullptr;
  auto keyring = std::make_shared<MapKeyring>();
  base_->Keyring = keyring;
  Outcome login =
      vorn({"auth", "login", "--hostname", "gw.test", "--with-token", "--skip-validate", "--keyring"}, "kept-token\n");
  ASSERT_EQ(login.status, 0) << login.err;
  // The newline that ended the input is not part of the stored secret; `auth token` adds one when
  // printing. at() throws if the login stored the item under another key.
  EXPECT_EQ(keyring->items.at(MapKeyring::key({"vorn", {{"host", "gw.test"}, {"key", "oauth_token"}}})), "kept-token");
  EXPECT_EQ(vorn({"auth", "token"}).out, "kept-token\n");
  EXPECT_EQ(vorn({"auth", "logout"}).status, 0);
  EXPECT_TRUE(keyring->items.empty());

  // Without a keyring, --keyring fails and stores nothing.
  base_->Keyring = nullptr;
  Outcome none =
      vorn({"auth", "login", "--hostname", "gw.test", "--with-token", "--skip-validate", "--keyring"}, "t\n");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "Error: the OS keyring is not available, nothing was stored: store in keyring: no keyring\n");
  // Status 4 again means not authenticated: the failed login left no host entry behind either.
  EXPECT_EQ(vorn({"auth", "status"}).status, 4);
}

TEST_F(FactoryTest, VersionComesFromItsBuildStrings) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"__ferno", "version"}}) {
    SCOPED_TRACE(args.front());
    Outcome version = vorn(args);
    EXPECT_EQ(version.status, 0);
    // The strings given to Build in SetUp, in the same order: the first after the name, the other
    // two in parentheses.
    EXPECT_EQ(version.out, "vorn v9.9.9 (abc1234, 2030-01-02T03:04:05Z)\n");
  }
}

}  // namespace
}  // namespace ferno
