/*
 * Points HOME and VORN_CONFIG_DIR into a temporary directory and binds the embedded manifest
 * before each test, then unbinds it afterwards. Tests write a hosts file with writeAll, which
 * creates the missing directories, and read it through load().
 */
#pragma once
// A hosts file in a temporary configuration directory, with the embedded manifest bound, for the
// tests of loading and saving it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/active_manifest.h"
#include "config/embedded_manifest.h"
#include "config/hosts.h"
#include "tests/testkit/scoped_env.h"
#include "tests/testkit/temp_dir.h"

namespace ferno::config {

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeAll(const std::string& path, const std::string& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

class HostsFile : public testing::Test {
 protected:
  void SetUp() override {
    auto m = Load(kEmbeddedManifest);
    ASSERT_TRUE(m);
    Bind(*m);
    env.set("HOME", tmp / "home");
    env.unset("XDG_CONFIG_HOME");
    env.set("VORN_CONFIG_DIR", dir);
  }
  void TearDown() override { Bind(nullptr); }

  Hosts load() {
    auto h = LoadHosts();
    EXPECT_TRUE(h) << h.error().text();
    // EXPECT_TRUE records the failure without stopping, so a Hosts must still be returned; it is
    // loaded from another path.
    return h ? std::move(*h) : std::move(*loadHostsAt(tmp / "nothing-here.yml"));
  }

  // Must stay above dir and file: members are initialised in this order, and both are built from
  // tmp.
  testkit::TempDir tmp;
  std::string dir = tmp / "cfg";
  std::string file = tmp / "cfg/hosts.yml";
  testkit::ScopedEnv env;
};

}  // namespace ferno::config
