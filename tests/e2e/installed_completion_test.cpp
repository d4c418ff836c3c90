// The completion scripts the build writes by running vorn, as a new shell loads them from where the
// package puts them: bash through its completion function, fish through its own `complete -C`.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
    std::vector<std::string> args = {"--norc", "--noprofile", "-c", kBashDriver, "bash",
                                     (fs::path(VORN_COMPLETION_DIR) / "vorn").string()};
    args.insert(args.end(), c.words.begin(), c.words.end());
    RunResult result = runCommand("/usr/bin/bash", args, onPath(home));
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
    // The vendor completion file, loaded as fish loads it for a new shell; the candidates' names
    // without their descriptions.
    const std::string script = "source $argv[1]; for line in (complete -C $argv[2]); "
                               "echo (string split -f1 \\t -- $line); end";
    RunResult result = runCommand(
        "/usr/bin/fish", {"--no-config", "-c", script, (fs::path(VORN_COMPLETION_DIR) / "vorn.fish").string(), c.words[0]},
        onPath(home));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string names;
    for (std::size_t start = 0; start < result.out.size();) {
      std::size_t end = result.out.find('\n', start);
      if (end == std::string::npos) end = result.out.size();
      if (!names.empty()) names += ' ';
      names += result.out.substr(start, end - start);
      start = end + 1;
    }
    EXPECT_EQ(names, c.replies) << result.out;
  }
}

}  // namespace
}  // namespace ferno::e2e
