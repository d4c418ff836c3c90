#include "support/file_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/testkit/temp_dir.h"

namespace ferno {
namespace {

namespace fs = std::filesystem;

struct ReadCase {
  const char* name;
  std::function<void(const std::string& path)> make;  // prepares what is at the path
  std::size_t limit;
  const char* want;       // the content; or, when the read fails, the error after "<op> <path>"
  const char* failingOp;  // nullptr when the read succeeds
};

void write(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

class ReadFileLimited : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadFileLimited, ReadsWholeFilesUpToTheLimit) {
  testkit::TempDir tmp;
  const std::string path = tmp / "file";
  GetParam().make(path);
  auto got = readFileLimited(path, GetParam().limit);
  if (GetParam().failingOp == nullptr) {
    ASSERT_TRUE(got) << got.error().text();
    EXPECT_EQ(*got, GetParam().want);
  } else {
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), GetParam().failingOp + (" " + path) + GetParam().want);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadFileLimited,
    testing::Values(
        ReadCase{"AtTheLimit", [](const std::string& p) { write(p, "0123456789"); }, 10, "0123456789", nullptr},
        ReadCase{"Empty", [](const std::string& p) { write(p, ""); }, 10, "", nullptr},
        ReadCase{"OneByteOver", [](const std::string& p) { write(p, "0123456789!"); }, 10,
                 ": file is larger than 10 bytes", "read"},
        ReadCase{"EndlessDevice", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, 1 << 20,
                 ": file is larger than 1 MiB", "read"},
        ReadCase{"SparseHugeFile",
                 [](const std::string& p) {
                   write(p, "");
                   fs::resize_file(p, std::uintmax_t{8} << 30);
                 },
                 1 << 20, ": file is larger than 1 MiB", "read"},
        ReadCase{"Missing", [](const std::string&) {}, 10, ": no such file or directory", "open"},
        ReadCase{"Directory", [](const std::string& p) { fs::create_directory(p); }, 10, ": is a directory", "read"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFileIfExists, MissingIsNoFileAndOtherFailuresStayErrors) {
  testkit::TempDir tmp;
  auto missing = readFileIfExists(tmp / "missing", 10);
  ASSERT_TRUE(missing) << missing.error().text();
  EXPECT_FALSE(*missing);

  write(tmp / "big", "0123456789!");
  auto big = readFileIfExists(tmp / "big", 10);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().text(), "read " + (tmp / "big") + ": file is larger than 10 bytes");

  write(tmp / "small", "ok");
  auto small = readFileIfExists(tmp / "small", 10);
  ASSERT_TRUE(small && *small);
  EXPECT_EQ(**small, "ok");
}

}  // namespace
}  // namespace ferno
