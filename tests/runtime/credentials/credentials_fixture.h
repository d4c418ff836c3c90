#pragma once
// Common set-up of the credential tests: a factory whose hosts store is a file in a temporary
// folder, a bound manifest, a root command with the global --hostname and --insecure flags, and a
// fixed clock in its context.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "cli/command.h"
#include "cli/global_flags.h"
#include "config/active_manifest.h"
#include "config/embedded_manifest.h"
#include "config/hosts.h"
#include "http/request.h"
#include "runtime/factory.h"
#include "tests/testkit/fake_clock.h"
#include "tests/testkit/scoped_env.h"
#include "tests/testkit/temp_dir.h"

namespace ferno::testing_env {

inline constexpr std::int64_t kNow = 1'700'000'000;

inline constexpr const char* kRefreshManifest =
    "cli: {name: vorn}\n"
    "auth:\n"
    "  login: {type: oauth_device, start_path: /device, token_path: /token, refresh_path: /refresh}\n";

class CredentialsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The hosts store is the factory's: a read through the environment would find nothing here.
    env.set("HOME", tmp / "elsewhere");
    env.set("VORN_CONFIG_DIR", tmp / "elsewhere");
    env.unset("XDG_CONFIG_HOME");
    env.unset("VORN_HOST");
    factory->Hosts = [path = hostsFile()] { return config::loadHostsAt(path); };
    factory->Clock = clock;
    bindManifest(config::kEmbeddedManifest);
    clock->setUnix(kNow);
    root = cli::newCommand("vorn");
    root->setContext(ctx);
    cli::addGlobalFlags(*root, "VORN_HOST");
    op = &root->addCommand(cli::newCommand("get-key"));
  }
  void TearDown() override {
    config::Bind(nullptr);
  }

  void bindManifest(std::string_view yaml) {
    auto m = config::Load(yaml);
    ASSERT_TRUE(m) << m.error().text();
    config::Bind(*m);
    factory->Manifest = *m;
  }

  void setFlag(const char* name, const char* value) {
    auto s = root->persistentFlags().lookup(name)->set(value);
    ASSERT_TRUE(s) << s.error().text();
  }

  void store(const std::string& host, const config::HostEntry& entry) {
    auto h = factory->Hosts();
    ASSERT_TRUE(h) << h.error().text();
    h->Set(host, entry);
    ASSERT_TRUE(h->Save());
  }

  config::HostEntry stored(const std::string& host) {
    auto h = factory->Hosts();
    EXPECT_TRUE(h) << h.error().text();
    if (!h) return {};
    auto e = h->Get(host);
    EXPECT_TRUE(e.has_value()) << host << " not stored";
    return e.value_or(config::HostEntry{});
  }

  std::string hostsFile() const { return tmp / "cfg/hosts.yml"; }

  std::string readHostsFile() const {
    std::ifstream in(hostsFile());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  void writeHostsFile(const std::string& text) {
    std::filesystem::create_directories(tmp / "cfg");
    std::ofstream(hostsFile()) << text;
  }

  testkit::TempDir tmp;
  testkit::ScopedEnv env;
  std::shared_ptr<runtime::Factory> factory = std::make_shared<runtime::Factory>();
  std::shared_ptr<testkit::FakeClock> clock = std::make_shared<testkit::FakeClock>();
  const Context ctx = testkit::contextWith(clock);
  std::unique_ptr<cli::Command> root;
  cli::Command* op = nullptr;
};

// The headers an applier adds to an empty request.
template <class Auth>
http::Header appliedHeaders(const Auth& auth) {
  http::Request req;
  auto s = auth.Apply(req);
  EXPECT_TRUE(s);
  return req.header;
}

}  // namespace ferno::testing_env
