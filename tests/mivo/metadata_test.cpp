// The metadata file that marks a folder as managed: only a regular file counts, and reading it never
// waits on whatever else stands at its name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "mivo/metadata.h"
#include "mivo_fixture.h"

namespace mivo {
namespace {

using testing::TempDir;
using testing::makeDir;
using testing::writeText;

// Puts different kinds of entries at the metadata name and checks what readMetadata makes of them,
// then checks parseMetadata and encodeMetadata on text alone. The reads of odd entries go through
// readWithoutWaiting, which turns a hang into a reported failure. This constant is well-formed
// metadata: when it is refused behind a link but accepted as a regular file, the kind of entry
// must be the cause and not the content.
const char* const kValid = R"({"schemaVersion":1,"appId":"vorn","skillName":"demo","source":"bundled","hash":"sha256:x"})";

// readMetadata on `folder`, which must end within a few seconds. When it blocks on a pipe at the
// metadata path, a writer is opened and closed so that it ends and the test can report it.
MetadataRead readWithoutWaiting(const std::string& folder) {
  // The async policy forces a separate thread. A deferred task would not start until get(), and
  // the time limit below would measure nothing.
  auto pending = std::async(std::launch::async, [&] { return readMetadata(folder); });
  if (pending.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "reading the metadata waited for a writer";
    // With O_NONBLOCK, opening a pipe for writing fails at once when nobody is reading, so the
    // rescue cannot hang in turn.
    int fd = ::open((folder + "/" + kMetadataFileName).c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  return pending.get();
}

TEST(Metadata, OnlyARegularFileMarksTheFolderAsManaged) {
  struct Case {
    const char* name;
    std::function<void(const std::string& metadataPath, const std::string& elsewhere)> make;
  } const cases[] = {
      {"pipe", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"folder", [](const std::string& p, const std::string&) { makeDir(p); }},
      {"link to a pipe",
       [](const std::string& p, const std::string& elsewhere) {
         ASSERT_EQ(::mkfifo((elsewhere + "/fifo").c_str(), 0644), 0);
         ASSERT_EQ(::symlink((elsewhere + "/fifo").c_str(), p.c_str()), 0);
       }},
      {"link to a device", [](const std::string& p, const std::string&) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
      {"link to valid metadata",
       [](const std::string& p, const std::string& elsewhere) {
         writeText(elsewhere + "/meta.json", kValid);
         ASSERT_EQ(::symlink((elsewhere + "/meta.json").c_str(), p.c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder, elsewhere;
    c.make(folder / kMetadataFileName, elsewhere.path().string());
    MetadataRead read = readWithoutWaiting(folder.path().string());
    // Present but not valid is the point: the name is taken, so the folder is not seen as lacking
    // metadata, yet it does not count as managed.
    EXPECT_TRUE(read.present);
    EXPECT_FALSE(read.valid);
  }

  TempDir regular;
  writeText(regular / kMetadataFileName, kValid);
  MetadataRead read = readMetadata(regular.path().string());
  EXPECT_TRUE(read.valid);
  EXPECT_EQ(read.value.appId, "vorn");
  EXPECT_EQ(read.value.hash, "sha256:x");
}

TEST(Metadata, ParsesWhatItWritesAndIgnoresTheRest) {
  metadata written{.appId = "vorn", .skillName = "demo", .source = "github", .hash = "sha256:x",
                   .sourceId = "github:o/r/p", .version = "v1", .provenance = {{"owner", "o"}, {"ref", "v1"}}};
  auto back = parseMetadata(encodeMetadata(written));
  ASSERT_TRUE(back.has_value());
  // Compares the encoded texts, which covers the fields that encoding writes without needing an
  // equality operator on the struct.
  EXPECT_EQ(encodeMetadata(*back), encodeMetadata(written));

  struct Case {
    const char* name;
    const char* text;
    // Tells whether parsing returns a value at all. Missing or wrongly typed members do not make
    // it fail; text that is not one complete JSON object does.
    bool valid;
  } const cases[] = {
      {"not JSON", "{not json", false},
      {"a list", "[1]", false},
      {"empty object", "{}", true},
      {"wrong member types", R"({"appId":1,"provenance":{"owner":2,"repo":"r"}})", true},
      {"trailing text", R"({"appId":"vorn"} x)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parseMetadata(c.text);
    EXPECT_EQ(parsed.has_value(), c.valid);
  }
  auto typed = parseMetadata(R"({"appId":1,"provenance":{"owner":2,"repo":"r"}})");
  EXPECT_EQ(typed->appId, "");
  // Members of the wrong type are dropped one at a time: the number 2 for owner disappears, while
  // repo next to it is kept.
  EXPECT_EQ(typed->provenance, (std::map<std::string, std::string>{{"repo", "r"}}));
}

}  // namespace
}  // namespace mivo
