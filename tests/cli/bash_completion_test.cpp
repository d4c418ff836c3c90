// The bash completion script, sourced by a real bash and driven like bash drives it: COMP_WORDS and
// COMP_CWORD set, the completion function called, COMPREPLY read back. The program it asks is a
// small fixture built from the sample tree.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/testkit/run_command.h"
#include "tests/testkit/temp_dir.h"

namespace ferno::cli {
namespace {

// Drives the completion function: $1 script, $2 program, $3 mode, then the words after the program.
constexpr const char* kDriver = R"SH(
source "$1" || exit 9
prog=$2
mode=$3
shift 3
COMP_WORDBREAKS=$' \t\n"'"'"'><=;|&(:'
COMP_WORDS=("$prog" "$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
if [[ $mode == bash-completion ]]; then
    # Stand-in for bash-completion's helper: the words as typed, not split at '=' or ':'.
    _get_comp_words_by_ref() {
        cur=--output=j
        words=("$prog" --output=j)
        cword=1
    }
fi
__vorn_complete
for reply in "${COMPREPLY[@]}"; do printf '[%s]\n' "$reply"; done
echo done
)SH";

class BashCompletion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testkit::TempDir();
    testkit::RunResult script = testkit::runCommand(CLI_COMPLETION_FIXTURE, {"__ferno", "completion", "bash"});
    std::ofstream(dir_->path() / "vorn.bash") << script.out;
    std::ofstream(dir_->path() / "driver.sh") << kDriver;
  }
  static void TearDownTestSuite() {
    delete dir_;
  }

  // COMPREPLY, one "[element]" per line, after completing the last of `words`; bash's standard
  // error follows, so that a complaint from bash fails the comparison.
  static std::string complete(const std::vector<std::string>& words, const std::string& mode = "plain") {
    std::vector<std::string> args{"--norc", "--noprofile", *dir_ / "driver.sh", *dir_ / "vorn.bash",
                                  CLI_COMPLETION_FIXTURE, mode};
    args.insert(args.end(), words.begin(), words.end());
    testkit::RunResult result = testkit::runCommand("/bin/bash", args);
    return result.out + result.err;
  }

  static testkit::TempDir* dir_;
};

testkit::TempDir* BashCompletion::dir_ = nullptr;

TEST_F(BashCompletion, ScriptIsWrittenByTheProgram) {
  std::ifstream in(dir_->path() / "vorn.bash");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("# bash completion for vorn", 0), 0u) << first;
}

struct BashCase {
  std::vector<std::string> words;
  std::string replies;
};

TEST_F(BashCompletion, CompletesTheTree) {
  const BashCase cases[] = {
      {{""}, "[apis]\n[auth]\n[help]\n[keys]\n[search]\ndone\n"},
      {{"ke"}, "[keys]\ndone\n"},
      {{"keys", ""}, "[create-key]\n[get-key]\ndone\n"},
      {{"keys", "get-key", "--f"}, "[--format]\ndone\n"},
      {{"keys", "get-key", "--format", ""}, "[pem]\n[der]\ndone\n"},
      {{"-o", "json", "keys", "get-key", "--format", "d"}, "[der]\ndone\n"},
      {{"keys", "--hostname", "dev"}, "[dev.example.com]\ndone\n"},
      // bash splits --output=j into three words; the script glues them back.
      {{"--output", "=", "j"}, "[json]\ndone\n"},
      {{"--output", "="}, "[table]\n[json]\n[yaml]\n[raw]\ndone\n"},
      // Hidden commands and flags are never offered.
      {{"log"}, "done\n"},
      {{"--ins"}, "done\n"},
      // No candidates and no completion function: nothing (bash falls back to file names).
      {{"keys", "get-key", "--key-id", ""}, "done\n"},
  };
  for (const BashCase& c : cases) {
    std::string label;
    for (const auto& w : c.words) label += "<" + w + ">";
    EXPECT_EQ(complete(c.words), c.replies) << label;
  }
}

TEST_F(BashCompletion, WorksWithBashCompletionsWordHelper) {
  EXPECT_EQ(complete({"--output", "=", "j"}, "bash-completion"), "[json]\ndone\n");
}

}  // namespace
}  // namespace ferno::cli
