// A test fixture that runs the real vorn binary against one gateway per test suite, with a
// credential stored in a private config folder (the user's own home is never read or written).
#pragma once

#include "tests/e2e/harness.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ferno::e2e {

using Args = std::vector<std::string>;

// The command line as typed, for messages of failed checks.
inline std::string joined(const Args& args) {
  std::string out = "vorn";
  for (const auto& arg : args) out += " " + arg;
  return out;
}

// A member of a logged request (or any JSON object) as text; "" when absent or not a string.
inline std::string member(const rapidjson::Value& value, const char* name) {
  return value.IsObject() && value.HasMember(name) && value[name].IsString() ? value[name].GetString() : "";
}

// Compact JSON text of a value, for readable comparisons.
inline std::string compact(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

inline rapidjson::Document parseJson(const std::string& text) {
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  return doc;
}

// Everything a vorn process needs to stay away from the real user's files.
inline RunOptions isolatedRun(const std::filesystem::path& configDir, const std::filesystem::path& home,
                              const std::string& stdinText = "") {
  RunOptions options;
  options.env = {{"VORN_CONFIG_DIR", configDir.string()},
                 {"HOME", home.string()},
                 {"XDG_CONFIG_HOME", std::nullopt},
                 {"VORN_HOST", std::nullopt},
                 {"VORN_TOKEN", std::nullopt},
                 // Colour and paging as on a plain terminal; the tests of either set their own.
                 {"NO_COLOR", std::nullopt},
                 {"CLICOLOR", std::nullopt},
                 {"CLICOLOR_FORCE", std::nullopt},
                 {"VORN_PAGER", "cat"},
                 {"PAGER", std::nullopt}};
  options.stdinText = stdinText;
  options.workingDir = home;
  return options;
}

// Runs vorn with a fresh empty configuration directory and home, no gateway involved.
inline RunResult runIsolated(const std::vector<std::string>& args) {
  TempDir config;
  TempDir home;
  return runVorn(args, isolatedRun(config.path(), home.path()));
}

class VornTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    state_ = new State();
    // Logged in once for the suite; the validation call it makes is dropped by each test's reset.
    state_->login = runVorn({"auth", "login", "--hostname", state_->gateway.baseUrl(), "--with-token"},
                            isolatedRun(state_->config.path(), state_->home.path(), "test-token\n"));
  }
  static void TearDownTestSuite() {
    delete state_;
    state_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(state_->login.exitCode, 0) << "login failed: " << state_->login.err;
    gateway().reset();
  }

  static Gateway& gateway() { return state_->gateway; }
  static const std::filesystem::path& home() { return state_->home.path(); }
  static const std::filesystem::path& config() { return state_->config.path(); }

  // vorn with the suite's stored credential; the host comes from the hosts file.
  static RunResult vorn(const std::vector<std::string>& args, const std::string& stdinText = "") {
    return runVorn(args, isolatedRun(state_->config.path(), state_->home.path(), stdinText));
  }

  // What the gateway received since the test began.
  static rapidjson::Document logged() { return gateway().requests(); }

  // The full URL of a path on the suite's gateway, as vorn prints it in errors.
  static std::string url(const std::string& path) { return gateway().baseUrl() + path; }

  // A file in the suite's home folder with the given content.
  static std::filesystem::path writeFile(const std::string& name, const std::string& content) {
    std::filesystem::path path = home() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
  }

 private:
  struct State {
    Gateway gateway;
    TempDir config;
    TempDir home;
    RunResult login;
  };
  static inline State* state_ = nullptr;
};

}  // namespace ferno::e2e

