// The Debian package, made by cpack from the tree the build already made (nothing is built again)
// and unpacked into a scratch folder with dpkg -x, so the machine's own files are never touched.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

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

// The tests share one package, built once for the suite, and only read it. A test that needs to
// write uses a folder of its own.
class DebianPackageTest : public ::testing::Test {
 protected:
  // Nothing is asserted here. The result of cpack is kept in packed_, and each test checks it
  // first, so a failed build is reported with cpack's own output.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    RunResult arch = runCommand("/usr/bin/dpkg", {"--print-architecture"});
    // The name is put together in advance as vorn_, the version, an underscore and the
    // architecture, such as amd64. The newline that dpkg prints has to go, or it would end up in
    // the file name. The version macro must be a string literal, as it is joined to its neighbours
    // at compile time.
    deb_ = new fs::path(dir_->path() / ("vorn_" VORN_PACKAGE_VERSION "_" + trimmed(arch.out) + ".deb"));
    // The -B option sends the package to the scratch folder, where deb_ expects it.
    packed_ = new RunResult(runCommand(VORN_CPACK_COMMAND, {"-G", "DEB", "--config",
                                                            VORN_BINARY_DIR "/CPackConfig.cmake", "-B",
                                                            dir_->path().string()}));
  }
  static void TearDownTestSuite() {
    delete packed_;
    delete deb_;
    delete dir_;
  }

  static TempDir* dir_;
  static fs::path* deb_;
  static RunResult* packed_;
};

// The pointers start as null, so the deletes in TearDownTestSuite do nothing for an object that
// was not created.
TempDir* DebianPackageTest::dir_ = nullptr;
fs::path* DebianPackageTest::deb_ = nullptr;
RunResult* DebianPackageTest::packed_ = nullptr;

TEST_F(DebianPackageTest, UnpacksTheProgramManPagesAndCompletions) {
  ASSERT_EQ(packed_->exitCode, 0) << packed_->out << packed_->err;
  ASSERT_TRUE(fs::exists(*deb_)) << packed_->out;

  TempDir root;
  RunResult unpacked = runCommand("/usr/bin/dpkg", {"-x", deb_->string(), root.path().string()});
  ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;

  std::set<std::string> files;
  // Paths are taken relative to the unpacking folder to match the names in the expected set.
  // Folders are left out.
  for (const auto& entry : fs::recursive_directory_iterator(root.path()))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root.path()).string());
  std::set<std::string> expected = {
      "usr/bin/vorn",
      "usr/share/bash-completion/completions/vorn",
      "usr/share/zsh/vendor-completions/_vorn",
      "usr/share/fish/vendor_completions.d/vorn.fish",
  };
  // The man pages are read from the build's own folder, so a new page needs no change here. Both
  // sets must be equal, so a surplus file in the package fails as well.
  for (const auto& page : fs::directory_iterator(VORN_MAN_DIR))
    expected.insert("usr/share/man/man1/" + page.path().filename().string());
  EXPECT_EQ(files, expected);
  // If the man page folder were empty, both sets would lack man pages and still be equal. This
  // check rules that out.
  EXPECT_TRUE(files.contains("usr/share/man/man1/vorn.1.gz"));

  // The unpacked program runs, and it is the one that was built.
  RunResult version = runCommand((root.path() / "usr/bin/vorn").string(), {"--version"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out, runCommand(vornPath(), {"--version"}).out);
}

TEST_F(DebianPackageTest, DeclaresItsDependenciesAndDescription) {
  ASSERT_EQ(packed_->exitCode, 0) << packed_->out << packed_->err;
  // Without field names after the file, dpkg-deb prints all the control fields.
  RunResult control = runCommand("/usr/bin/dpkg-deb", {"-f", deb_->string()});
  ASSERT_EQ(control.exitCode, 0) << control.err;
  const std::string& fields = control.out;
  EXPECT_NE(fields.find("Package: vorn\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("Version: " VORN_PACKAGE_VERSION "\n"), std::string::npos) << fields;
  // libc from the program's own links; libcurl because the program opens it when it sends a request.
  const std::size_t depends = fields.find("Depends: ");
  ASSERT_NE(depends, std::string::npos) << fields;
  // Only the Depends line is searched, so a library named in another field does not count. The
  // length is the distance from the field to its newline: a field at 40 with its newline at 90
  // gives 50 characters.
  const std::string line = fields.substr(depends, fields.find('\n', depends) - depends);
  EXPECT_NE(line.find("libc6"), std::string::npos) << line;
  // Part of a name is enough, so libcurl4t64 or a version condition after the name also matches.
  EXPECT_NE(line.find("libcurl4"), std::string::npos) << line;
  EXPECT_NE(fields.find("Description: command-line client for the Vorn Gateway management API\n"), std::string::npos)
      << fields;
}

}  // namespace
}  // namespace ferno::e2e
