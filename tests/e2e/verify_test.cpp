// `vorn __ferno verify` on the real binary: the whole contract passes, and the user's home and
// configuration stay untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/vorn_fixture.h"

namespace ferno::e2e {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Verify, EveryCheckOfTheBuildPasses) {
  TempDir dir;
  const fs::path config = dir.path() / "config", home = dir.path() / "home", tmp = dir.path() / "tmp";
  fs::create_directories(config);
  fs::create_directories(home);
  fs::create_directories(tmp);
  // A stored credential: the auth check must run in an empty configuration regardless.
  const std::string hosts = "127.0.0.1:9:\n    auth_type: bearer\n    oauth_token: stored-token\n";
  std::ofstream(config / "hosts.yml") << hosts;

  RunOptions options = isolatedRun(config, home);
  options.env["TMPDIR"] = tmp.string();
  RunResult plain = runVorn({"__ferno", "verify"}, options);
  ASSERT_EQ(plain.exitCode, 0) << plain.out << plain.err;
  EXPECT_EQ(plain.err, "");

  rapidjson::Document report = parseJson(plain.out);
  ASSERT_TRUE(report.IsObject()) << plain.out;
  EXPECT_EQ(report["version"].GetInt(), 1);
  EXPECT_TRUE(report["ok"].GetBool());
  const auto& checks = report["checks"];
  ASSERT_EQ(checks.Size(), 71u);
  std::vector<std::string> names;
  for (const auto& check : checks.GetArray()) {
    names.push_back(check["name"].GetString());
    EXPECT_TRUE(check["ok"].GetBool()) << names.back();
    EXPECT_FALSE(check.HasMember("error")) << names.back();
  }
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"root_help", "commands_schema", "commands_json", "catalog_nonempty",
                                      "commands_show:apis create-api"}));
  EXPECT_EQ(names[68], "commands_show:vorn update-api-oas");
  EXPECT_EQ(names[69], "auth_status_unauthenticated");
  EXPECT_EQ(names[70], "skill_install");

  RunResult json = runVorn({"__ferno", "verify", "--json"}, options);
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.out, plain.out);

  // Nothing was installed into the home, the stored hosts are as they were, no temporary folder left.
  EXPECT_TRUE(fs::is_empty(home));
  EXPECT_EQ(readFile(config / "hosts.yml"), hosts);
  EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
}  // namespace ferno::e2e
