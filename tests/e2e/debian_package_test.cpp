// The Debian package, made by cpack from the tree the build already made (nothing is built again)
// and unpacked into a scratch folder with dpkg -x, so the machine's own files are never touched.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace ferno::e2e {
namespace {

using testkit::runCommand;

namespace fs = std::filesystem;

// Takes its text by value and shortens that copy from the end, so "amd64\n" becomes "amd64". Text
// made only of newlines and spaces becomes empty.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The value of one field of the package's control data ("" when absent).
std::string field(const std::string& fields, const std::string& name) {
  const std::string key = name + ": ";
  std::size_t at = fields.starts_with(key) ? 0 : fields.find("\n" + key);
  if (at == std::string::npos) return "";
  if (at != 0) ++at;
  const std::size_t start = at + key.size();
  return fields.substr(start, fields.find('\n', start) - start);
}

class DebianPackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    RunResult arch = runCommand("/usr/bin/dpkg", {"--print-architecture"});
    deb_ = new fs::path(dir_->path() / ("vorn_" VORN_PACKAGE_VERSION "_" + trimmed(arch.out) + ".deb"));
    packed_ = new RunResult(runCommand(VORN_CPACK_COMMAND, {"-G", "DEB", "--config",
                                                            VORN_BINARY_DIR "/CPackConfig.cmake", "-B",
                                                            dir_->path().string()}));
    root_ = new fs::path(dir_->path() / "root");
    unpacked_ = new RunResult(runCommand("/usr/bin/dpkg", {"-x", deb_->string(), root_->string()}));
  }
  static void TearDownTestSuite() {
    delete unpacked_;
    delete root_;
    delete packed_;
    delete deb_;
    delete dir_;
  }
  void SetUp() override {
    ASSERT_EQ(packed_->exitCode, 0) << packed_->out << packed_->err;
    ASSERT_TRUE(fs::exists(*deb_)) << packed_->out;
    ASSERT_EQ(unpacked_->exitCode, 0) << unpacked_->err;
  }

  static TempDir* dir_;
  static fs::path* deb_;
  static RunResult* packed_;
  static fs::path* root_;  // the package unpacked
  static RunResult* unpacked_;
};

TempDir* DebianPackageTest::dir_ = nullptr;
fs::path* DebianPackageTest::deb_ = nullptr;
RunResult* DebianPackageTest::packed_ = nullptr;
fs::path* DebianPackageTest::root_ = nullptr;
RunResult* DebianPackageTest::unpacked_ = nullptr;

TEST_F(DebianPackageTest, UnpacksTheProgramManPagesCompletionsAndDocuments) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(*root_))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), *root_).string());
  std::set<std::string> expected = {
      "usr/bin/vorn",
      "usr/share/bash-completion/completions/vorn",
      "usr/share/zsh/vendor-completions/_vorn",
      "usr/share/fish/vendor_completions.d/vorn.fish",
      "usr/share/doc/vorn/copyright",
      "usr/share/doc/vorn/changelog.Debian.gz",
      "usr/share/lintian/overrides/vorn",
  };
  for (const auto& page : fs::directory_iterator(VORN_MAN_DIR))
    expected.insert("usr/share/man/man1/" + page.path().filename().string());
  EXPECT_EQ(files, expected);
  EXPECT_TRUE(files.contains("usr/share/man/man1/vorn.1.gz"));

  // The unpacked program runs, and it is the one that was built.
  RunResult version = runCommand((*root_ / "usr/bin/vorn").string(), {"--version"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out, runCommand(vornPath(), {"--version"}).out);

  // The changelog's latest entry is this version, signed by the package's maintainer.
  RunResult changelog = runCommand("/usr/bin/gzip", {"-dc", (*root_ / "usr/share/doc/vorn/changelog.Debian.gz").string()});
  ASSERT_EQ(changelog.exitCode, 0) << changelog.err;
  EXPECT_TRUE(changelog.out.starts_with("vorn (" VORN_PACKAGE_VERSION ") unstable; urgency=medium\n")) << changelog.out;
  EXPECT_NE(changelog.out.find("\n -- " VORN_PACKAGE_MAINTAINER "  "), std::string::npos) << changelog.out;
}

TEST_F(DebianPackageTest, DeclaresItsDependenciesMaintainerAndHomepage) {
  RunResult control = runCommand("/usr/bin/dpkg-deb", {"-f", deb_->string()});
  ASSERT_EQ(control.exitCode, 0) << control.err;
  const std::string& fields = control.out;
  EXPECT_EQ(field(fields, "Package"), "vorn") << fields;
  EXPECT_EQ(field(fields, "Version"), VORN_PACKAGE_VERSION) << fields;
  EXPECT_EQ(field(fields, "Maintainer"), VORN_PACKAGE_MAINTAINER) << fields;
  EXPECT_EQ(field(fields, "Homepage"), VORN_PACKAGE_HOMEPAGE) << fields;
  // libc and Debian's libyaml from the program's own links; libcurl because the program opens it
  // when it sends a request, libjq for --jq.
  const std::string depends = field(fields, "Depends");
  for (const char* package : {"libc6", "libyaml-0-2", "libcurl4", "libjq1"})
    EXPECT_NE(depends.find(package), std::string::npos) << package << "\n" << fields;
  // Bash finds the completion script only through bash-completion.
  EXPECT_EQ(field(fields, "Recommends"), "bash-completion") << fields;
  EXPECT_EQ(field(fields, "Description"), "command-line client for the Vorn Gateway management API") << fields;

  // The copyright file is machine-readable, naming the same maintainer and home page.
  std::ifstream file(*root_ / "usr/share/doc/vorn/copyright");
  const std::string copyright((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
      << copyright;
  EXPECT_NE(copyright.find("\nUpstream-Contact: " VORN_PACKAGE_MAINTAINER "\n"), std::string::npos) << copyright;
  EXPECT_NE(copyright.find("\nSource: " VORN_PACKAGE_HOMEPAGE "\n"), std::string::npos) << copyright;
}

TEST_F(DebianPackageTest, LintianFindsNoErrorOrWarning) {
  RunResult lintian = runCommand("/usr/bin/lintian", {"--fail-on", "error,warning", deb_->string()});
  EXPECT_EQ(lintian.exitCode, 0) << lintian.out << lintian.err;
  // Nothing reported beyond the overridden tags, which are not shown.
  EXPECT_EQ(lintian.out, "");
}

// What lintian only notes in passing (no warning), checked here on the ELF file itself.
TEST_F(DebianPackageTest, ProgramIsHardenedStrippedAndWithoutComments) {
  const std::string program = (*root_ / "usr/bin/vorn").string();
  RunResult dynamic = runCommand("/usr/bin/readelf", {"--dynamic", "--wide", program});
  ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err;
  EXPECT_NE(dynamic.out.find("BIND_NOW"), std::string::npos) << dynamic.out;
  EXPECT_NE(dynamic.out.find("Flags: NOW PIE"), std::string::npos) << dynamic.out;

  RunResult segments = runCommand("/usr/bin/readelf", {"--program-headers", "--wide", program});
  EXPECT_NE(segments.out.find("GNU_RELRO"), std::string::npos) << segments.out;

  RunResult sections = runCommand("/usr/bin/readelf", {"--section-headers", "--wide", program});
  ASSERT_EQ(sections.exitCode, 0) << sections.err;
  for (const char* absent : {" .comment ", " .symtab ", " .debug_info "})
    EXPECT_EQ(sections.out.find(absent), std::string::npos) << absent << "\n" << sections.out;

  // libc calls checked against the buffer sizes the compiler knows.
  RunResult symbols = runCommand("/usr/bin/readelf", {"--dyn-syms", "--wide", program});
  EXPECT_NE(symbols.out.find("_chk@"), std::string::npos) << symbols.out;
}

// A new bash on a system with bash-completion, as the user's ~/.bashrc sets it up, with the package's
// files where it installs them: completing `vorn` loads the package's script and runs the unpacked
// program. $@: the words after the program; prints COMPREPLY one "[reply]" per line.
constexpr const char* kBashCompletionDriver = R"SH(
source /usr/share/bash-completion/bash_completion || exit 9
# What bash runs for a command that has no completion yet: the default completion, which loads one.
loader=$(complete -p -D | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[ -n "$loader" ] || exit 8
"$loader" vorn
function=$(complete -p vorn | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[ -n "$function" ] || exit 7
COMP_WORDS=(vorn "$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
"$function" vorn "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
for reply in "${COMPREPLY[@]}"; do printf '[%s]\n' "$reply"; done
)SH";

TEST_F(DebianPackageTest, BashCompletionWorksInANewShellThroughBashCompletion) {
  ASSERT_TRUE(fs::exists("/usr/share/bash-completion/bash_completion")) << "bash-completion is not installed";
  TempDir home;
  RunOptions options;
  const char* path = std::getenv("PATH");
  options.env = {{"PATH", (*root_ / "usr/bin").string() + ":" + (path ? path : "/usr/bin:/bin")},
                 {"HOME", home.path().string()},
                 {"XDG_DATA_HOME", std::nullopt},
                 {"BASH_COMPLETION_USER_DIR", std::nullopt},
                 {"XDG_DATA_DIRS", (*root_ / "usr/share").string()},
                 {"VORN_CONFIG_DIR", (home.path() / "config").string()},
                 {"XDG_CONFIG_HOME", std::nullopt},
                 {"VORN_HOST", std::nullopt}};
  struct Case {
    std::vector<std::string> words;
    std::string replies;
  };
  const Case cases[] = {
      {{"ke"}, "[keys]\n"},
      {{"keys", "get-k"}, "[get-key]\n"},
      {{"keys", "get-key", "-o", "y"}, "[yaml]\n"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& w : c.words) label += "<" + w + ">";
    SCOPED_TRACE(label);
    std::vector<std::string> args = {"--norc", "--noprofile", "-c", kBashCompletionDriver, "bash"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    RunResult result = runCommand("/usr/bin/bash", args, options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.replies) << result.err;
  }
}

}  // namespace
}  // namespace ferno::e2e
