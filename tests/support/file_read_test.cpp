/*
 * Checks the readers that load a file, a pipe, a stream or a single line under a byte limit. The
 * limit is inclusive: content of exactly that size is returned whole, and one byte more is an
 * error rather than a cut-off result. Regular files and devices run through one parameterized
 * table against two readers, FIFOs need a writer thread, and streams are fed from memory or from a
 * source of zero bytes. Expected error texts are built from the operation, the path or stream
 * name, and the reason.
 */
#include "support/file_read.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "support/in_stream.h"
#include "tests/testkit/temp_dir.h"
#include "tests/testkit/zero_stream.h"

namespace ferno {
namespace {

namespace fs = std::filesystem;

struct ReadCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold just
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::function<void(const std::string& path)> make;  // prepares what is at the path
  std::size_t limit;
  const char* want;       // the content; or, when the read fails, the error after "<op> <path>"
  const char* failingOp;  // nullptr when the read succeeds
};

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a test reads it.
void write(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// Text longer than one read, with no repeating period a misplaced chunk could hide behind.
const std::string& manyReads() {
  // Built once and kept until the program ends, so the c_str() pointer that the ManyReads row
  // stores in want stays valid. The text runs "0,1,2," and so on until it has at least 300000
  // bytes.
  static const std::string text = [] {
    std::string t;
    for (int i = 0; t.size() < 300000; ++i) t += std::to_string(i) + ",";
    return t;
  }();
  return text;
}

class ReadFileLimited : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadFileLimited, ReadsWholeFilesUpToTheLimit) {
  testkit::TempDir tmp;
  const std::string path = tmp / "file";
  GetParam().make(path);
  // A file that is no pipe reads the same through the reader that also takes pipes.
  for (auto read : {&readFileLimited, &readFileOrPipeLimited}) {
    auto got = read(path, GetParam().limit);
    if (GetParam().failingOp == nullptr) {
      ASSERT_TRUE(got) << got.error().text();
      EXPECT_EQ(*got, GetParam().want);
    } else {
      ASSERT_FALSE(got);
      // For the Missing row this gives "open <path>: no such file or directory".
      EXPECT_EQ(got.error().text(), GetParam().failingOp + (" " + path) + GetParam().want);
    }
  }
}

// A FIFO is read as its writer sends, across many reads, up to the limit.
TEST(ReadFileOrPipeLimited, FifoIsReadAsItsWriterSends) {
  struct Case {
    std::string sent;
    std::size_t limit;
    std::string want;  // the content, or the error after the path
    bool fails;
  };
  // The empty row has a writer that opens and closes without sending, which must read as empty
  // content and not as a failure. The last row sends 11 bytes against a limit of 10.
  const Case cases[] = {{manyReads(), 1 << 20, manyReads(), false},
                        {"", 10, "", false},
                        {"0123456789!", 10, ": file is larger than 10 bytes", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent.size());
    testkit::TempDir tmp;
    const std::string path = tmp / "fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until someone opens it for reading, and the other way
    // round, so the two ends need separate threads.
    std::thread writer([&] {
      const int fd = ::open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      for (std::size_t at = 0; at < c.sent.size();) {
        // A write may take fewer bytes than asked, so the position moves by what was really
        // written. Pieces of at most 4096 bytes make the long text arrive in many parts.
        const ssize_t n = ::write(fd, c.sent.data() + at, std::min<std::size_t>(4096, c.sent.size() - at));
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
    auto got = readFileOrPipeLimited(path, c.limit);
    // The join comes before the assertions: a failing ASSERT returns from the test, and destroying
    // a thread that is still joinable ends the program.
    writer.join();
    if (!c.fails) {
      ASSERT_TRUE(got) << got.error().text();
      EXPECT_EQ(*got, c.want);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().text(), "read " + path + c.want);
    }
  }
}

// The two device rows are symlinks, so the readers must follow links. /dev/zero never ends and
// reports no useful size, so the limit has to hold for the bytes actually read.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadFileLimited,
    testing::Values(
        ReadCase{"AtTheLimit", [](const std::string& p) { write(p, "0123456789"); }, 10, "0123456789", nullptr},
        ReadCase{"Empty", [](const std::string& p) { write(p, ""); }, 10, "", nullptr},
        ReadCase{"ManyReads", [](const std::string& p) { write(p, manyReads()); }, 1 << 20, manyReads().c_str(), nullptr},
        ReadCase{"EmptyDevice", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, 10, "", nullptr},
        ReadCase{"OneByteOver", [](const std::string& p) { write(p, "0123456789!"); }, 10,
                 ": file is larger than 10 bytes", "read"},
        ReadCase{"EndlessDevice", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, 1 << 20,
                 ": file is larger than 1 MiB", "read"},
        ReadCase{"SparseHugeFile",
                 [](const std::string& p) {
                   write(p, "");
                   // Extends the empty file to 8 GiB without writing data, so the case needs next
                   // to no disk space where the file system supports sparse files.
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
  // There are two levels here: the outer result says that nothing failed, the inner value says
  // whether there was a file. Content therefore takes two dereferences, as in **small below.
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

TEST(ReadStreamLimited, ReadsTheRestOfAStreamUpToTheLimit) {
  struct Case {
    const char* name;
    // A factory and not a stream, since reading uses a stream up and each row needs a fresh one.
    std::function<std::unique_ptr<ferno::InStream>()> make;
    std::size_t limit;
    std::string want;  // the content, or the error
    bool fails;
  } cases[] = {
      {"AtTheLimit", [] { return std::make_unique<ferno::StringInStream>("0123456789"); }, 10, "0123456789", false},
      {"Empty", [] { return std::make_unique<ferno::StringInStream>(""); }, 10, "", false},
      {"OneByteOver", [] { return std::make_unique<ferno::StringInStream>("0123456789!"); }, 10,
       "read standard input: input is larger than 10 bytes", true},
      {"LongerThanOneChunk", [] { return std::make_unique<testkit::ZeroStream>(200000); }, 200000,
       std::string(200000, '\0'), false},
      {"EndlessStream", [] { return std::make_unique<testkit::ZeroStream>(); }, 1 << 20,
       "read standard input: input is larger than 1 MiB", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = c.make();
    // The name passed here serves the error text alone: "read standard input: input is larger than
    // 10 bytes".
    auto got = readStreamLimited(*in, "standard input", c.limit);
    if (c.fails) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().text(), c.want);
    } else {
      ASSERT_TRUE(got) << got.error().text();
      EXPECT_EQ(*got, c.want);
    }
  }
}

TEST(ReadLineLimited, ReadsOneLineUpToTheLimit) {
  ferno::StringInStream in("0123456789\nabc\nrest");
  // The newline is part of the result and counts towards the limit: 10 digits and the newline make
  // exactly 11 bytes. The calls share one stream, so each must leave what follows its line for the
  // next.
  EXPECT_EQ(*readLineLimited(in, "standard input", 11), "0123456789\n");
  EXPECT_EQ(*readLineLimited(in, "standard input", 11), "abc\n");
  EXPECT_EQ(*readLineLimited(in, "standard input", 11), "rest");
  // At the end of input the result is an empty string and not an error. A blank line stays
  // distinct from it, because its newline would be returned.
  EXPECT_EQ(*readLineLimited(in, "standard input", 11), "");

  ferno::StringInStream longLine("0123456789ab\nnext\n");
  auto tooLong = readLineLimited(longLine, "standard input", 11);
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.error().text(), "read standard input: line is larger than 11 bytes");

  // This stream never yields a newline, so the limit is what ends the read.
  testkit::ZeroStream endless;
  auto endlessLine = readLineLimited(endless, "standard input", 1 << 20);
  ASSERT_FALSE(endlessLine);
  EXPECT_EQ(endlessLine.error().text(), "read standard input: line is larger than 1 MiB");
}

}  // namespace
}  // namespace ferno
