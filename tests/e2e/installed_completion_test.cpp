// The completion scripts the build writes by running vorn, as a new shell loads them from where the
// package puts them: bash through its completion function, fish through its own `complete -C`.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

using testkit::runCommand;

namespace fs = std::filesystem;

// $1 script, then the words after the program; prints COMPREPLY one "[reply]" per line. `vorn`
// is found on PATH, as in a user's shell.
constexpr const char* kBashDriver = R"SH(
source "$1" || exit 9
shift
COMP_WORDS=(vorn "$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
__vorn_complete
for reply in "${COMPREPLY[@]}"; do printf '[%s]\n' "$reply"; done
)SH";

RunOptions onPath(const TempDir& home) {
  RunOptions options;
  const char* path = std::getenv("PATH");
  options.env = {{"PATH", fs::path(vornPath()).parent_path().string() + ":" + (path ? path : "/usr/bin:/bin")},
                 {"HOME", home.path().string()},
                 {"VORN_CONFIG_DIR", (home.path() / "config").string()},
                 {"XDG_CONFIG_HOME", std::nullopt},
                 {"VORN_HOST", std::nullopt}};
  return options;
}

struct Case {
  std::vector<std::string> words;
  std::string replies;
};

// Bash's replies for the words after the program, through the installed script.
RunResult bashReplies(const std::vector<std::string>& words, const RunOptions& options) {
  std::vector<std::string> args = {"--norc", "--noprofile", "-c", kBashDriver, "bash",
                                   (fs::path(VORN_COMPLETION_DIR) / "vorn").string()};
  args.insert(args.end(), words.begin(), words.end());
  return runCommand("/usr/bin/bash", args, options);
}

// Fish's candidates for the command line `line`, names only, separated by blanks (fish sorts them).
RunResult fishNames(const std::string& line, const RunOptions& options) {
  // The vendor completion file, loaded as fish loads it for a new shell.
  const std::string script = "source $argv[1]; for line in (complete -C $argv[2]); "
                             "echo (string split -f1 \\t -- $line); end";
  RunResult result = runCommand(
      "/usr/bin/fish", {"--no-config", "-c", script, (fs::path(VORN_COMPLETION_DIR) / "vorn.fish").string(), line},
      options);
  std::string names;
  for (std::size_t start = 0; start < result.out.size();) {
    std::size_t end = result.out.find('\n', start);
    if (end == std::string::npos) end = result.out.size();
    if (!names.empty()) names += ' ';
    names += result.out.substr(start, end - start);
    start = end + 1;
  }
  result.out = names;
  return result;
}

TEST(InstalledCompletionTest, BashCompletesCommandsAndOutputFormats) {
  TempDir home;
  const Case cases[] = {
      {{"ke"}, "[keys]\n"},
      {{"-o", ""}, "[table]\n[json]\n[yaml]\n[raw]\n"},
      {{"--output", "y"}, "[yaml]\n"},
      {{"keys", "get-key", "-o", "j"}, "[json]\n"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& w : c.words) label += "<" + w + ">";
    SCOPED_TRACE(label);
    RunResult result = bashReplies(c.words, onPath(home));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.replies);
  }
}

TEST(InstalledCompletionTest, FishCompletesCommandsAndOutputFormats) {
  TempDir home;
  const Case cases[] = {
      {{"vorn ke"}, "keys"},
      {{"vorn -o "}, "json raw table yaml"},  // fish sorts the candidates
      {{"vorn keys get-key --output j"}, "json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    RunResult result = fishNames(c.words[0], onPath(home));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.replies);
  }
}

// Logged in to the stand-in gateway, with a file in the working folder that a shell falling back
// to file names would offer.
struct LoggedIn {
  Gateway gateway;
  TempDir home;
  RunOptions options = onPath(home);

  LoggedIn() {
    RunOptions login = options;
    login.stdinText = gateway.token() + "\n";
    RunResult result = runVorn({"auth", "login", "--hostname", gateway.baseUrl(), "--with-token"}, login);
    if (result.exitCode != 0) throw std::runtime_error("login failed: " + result.err);
    fs::create_directories(home.path() / "work");
    std::ofstream(home.path() / "work" / "k-file") << "";
    options.workingDir = home.path() / "work";
  }
};

TEST(InstalledCompletionTest, IdFlagsOfferTheIdsTheListOperationReturns) {
  LoggedIn in;
  const Case bash[] = {
      {{"keys", "get-key", "--key-id", ""}, "[k1]\n[k2]\n"},
      {{"keys", "get-key", "--key-id", "k2"}, "[k2]\n"},
      {{"policies", "get-policy", "--pol-id", "g"}, "[gold]\n"},
      {{"apis", "get-api", "--api-id", "h"}, "[httpbin]\n[httpbin-v2]\n"},
      // The list of an API's clients needs the API, taken from the line.
      {{"oauth", "get-o-auth-client", "--api-id", "httpbin", "--key-name", ""}, "[client-1]\n[client-2]\n"},
      {{"oauth", "get-o-auth-client", "--key-name", ""}, ""},
  };
  for (const Case& c : bash) {
    std::string label;
    for (const auto& w : c.words) label += "<" + w + ">";
    SCOPED_TRACE(label);
    RunResult result = bashReplies(c.words, in.options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.replies);
    EXPECT_EQ(result.err, "");
  }
  const Case fish[] = {
      {{"vorn keys get-key --key-id "}, "k1 k2"},
      {{"vorn policies get-policy --pol-id d"}, "default"},
      {{"vorn vorn get-oas-api --api-id "}, "petstore petstore-v2"},
      {{"vorn keys get-key --key-id x"}, ""},  // nothing fits the prefix, and no file names either
  };
  for (const Case& c : fish) {
    SCOPED_TRACE(c.words[0]);
    RunResult result = fishNames(c.words[0], in.options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.replies);
    EXPECT_EQ(result.err, "");
  }
}

TEST(InstalledCompletionTest, AnIdFlagOffersNothingFromASlowServer) {
  LoggedIn in;
  // Longer than completion waits; the answer then comes to nobody.
  in.gateway.control("POST", "delay", R"({"ms": 4000, "count": -1, "path": "/vorn/keys"})");
  RunResult bash = bashReplies({"keys", "get-key", "--key-id", ""}, in.options);
  EXPECT_EQ(bash.exitCode, 0) << bash.err;
  EXPECT_EQ(bash.out, "");
  EXPECT_EQ(bash.err, "");
  RunResult fish = fishNames("vorn keys get-key --key-id ", in.options);
  EXPECT_EQ(fish.exitCode, 0) << fish.err;
  EXPECT_EQ(fish.out, "");  // not the file in the working folder
  EXPECT_EQ(fish.err, "");
}

TEST(InstalledCompletionTest, AnIdFlagOffersNothingWithoutACredential) {
  Gateway gateway;
  TempDir home;
  RunOptions options = onPath(home);
  options.env["VORN_HOST"] = gateway.baseUrl();  // a host, but nothing stored for it
  RunResult bash = bashReplies({"keys", "get-key", "--key-id", ""}, options);
  EXPECT_EQ(bash.exitCode, 0) << bash.err;
  EXPECT_EQ(bash.out, "");
  EXPECT_EQ(bash.err, "");
  RunResult fish = fishNames("vorn keys get-key --key-id ", options);
  EXPECT_EQ(fish.out, "");
  EXPECT_EQ(fish.err, "");
  // The request itself prints only the directive, and the host is never asked.
  RunResult direct = runVorn({"__complete", "keys", "get-key", "--key-id", ""}, options);
  EXPECT_EQ(direct.out, ":4\n");
  EXPECT_EQ(direct.err, "");
  EXPECT_EQ(gateway.requests().Size(), 0u);
  // A token from the environment is a credential too, as it is for commands.
  options.env["VORN_TOKEN"] = gateway.token();
  bash = bashReplies({"keys", "get-key", "--key-id", ""}, options);
  EXPECT_EQ(bash.out, "[k1]\n[k2]\n");
}

}  // namespace
}  // namespace ferno::e2e
