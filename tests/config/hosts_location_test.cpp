/*
 * Checks how the path of the hosts file is chosen from the environment and from the names in the
 * bound manifest. The manifest must be bound before the path is asked for, because it supplies
 * both the directory name and the name of the variable that overrides it. The binding is shared
 * state, so each test takes it back at the end.
 */
#include <gtest/gtest.h>

#include "config/active_manifest.h"
#include "config/config_dir.h"
#include "config/embedded_manifest.h"
#include "config/hosts.h"
#include "tests/testkit/scoped_env.h"

namespace ferno::config {
namespace {

using testkit::ScopedEnv;

struct LocationCase {
  const char* name;
  const char* configDirVar;  // nullptr: unset
  const char* xdg;
  const char* home;
  const char* want;  // nullptr: error expected
};

class HostsLocation : public testing::TestWithParam<LocationCase> {
 protected:
  // Binding the embedded manifest makes the vorn names in the table apply.
  void SetUp() override {
    auto m = Load(kEmbeddedManifest);
    ASSERT_TRUE(m);
    Bind(*m);
  }
  // Unbinds the manifest so that the next test does not start with this one's names.
  void TearDown() override { Bind(nullptr); }
};

TEST_P(HostsLocation, FollowsTheFirstRuleThatApplies) {
  const auto& c = GetParam();
  ScopedEnv env;
  // A null pointer removes the variable and an empty string sets it to nothing. These are
  // different states, and the table tries both.
  auto setOrUnset = [&](const char* name, const char* value) {
    if (value) env.set(name, value);
    else env.unset(name);
  };
  setOrUnset("VORN_CONFIG_DIR", c.configDirVar);
  setOrUnset("XDG_CONFIG_HOME", c.xdg);
  setOrUnset("HOME", c.home);
  auto path = hostsPath();
  if (!c.want) {
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error().text(), "$HOME is not defined");
    return;
  }
  ASSERT_TRUE(path) << path.error().text();
  EXPECT_EQ(*path, c.want);
}

// The override variable wins and is used as it stands, with no "vorn" added. Next comes the XDG
// directory, then `.config` under the home directory. An empty variable counts as unset at each
// step, so an empty HOME gives the same error as a missing one.
INSTANTIATE_TEST_SUITE_P(
    Rules, HostsLocation,
    testing::Values(
        LocationCase{"VariableUsedUnchanged", "/tmp/x", "/xdg", "/home/u", "/tmp/x/hosts.yml"},
        LocationCase{"EmptyVariableFallsToXDG", "", "/xdg", "/home/u", "/xdg/vorn/hosts.yml"},
        LocationCase{"XDG", nullptr, "/xdg", "/home/u", "/xdg/vorn/hosts.yml"},
        LocationCase{"EmptyXDGFallsToHome", nullptr, "", "/home/u", "/home/u/.config/vorn/hosts.yml"},
        LocationCase{"Home", nullptr, nullptr, "/home/u", "/home/u/.config/vorn/hosts.yml"},
        LocationCase{"NoHome", nullptr, nullptr, nullptr, nullptr},
        LocationCase{"EmptyHome", "", "", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostsLocationManifest, UsesTheManifestNames) {
  // The program's name and its directory differ here, so "/xdg/acme-cli" can only come from
  // config_dir and not from the name.
  auto m = Load("cli: {name: acme, config_dir: acme-cli, config_dir_env: ACME_CFG}\n");
  ASSERT_TRUE(m);
  Bind(*m);
  ScopedEnv env;
  env.unset("ACME_CFG");
  env.set("XDG_CONFIG_HOME", "/xdg");
  EXPECT_EQ(configDir().value_or("?"), "/xdg/acme-cli");
  // The XDG variable is still set, so this also shows that the manifest's own variable goes first.
  env.set("ACME_CFG", "/elsewhere");
  EXPECT_EQ(configDir().value_or("?"), "/elsewhere");
  Bind(nullptr);
}

}  // namespace
}  // namespace ferno::config
