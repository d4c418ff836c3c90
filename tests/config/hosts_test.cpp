/*
 * Exercises the hosts table of a single process: how host names are normalised, what loading
 * accepts or refuses, and what a save leaves on disk. Most tests write a file through the fixture,
 * load it, change the table in memory and compare the file or a second load with the expected
 * result. Set and Delete touch memory only, so a test that checks the disk has to call Save first.
 * Paths are resolved from the environment, which some tests redirect before they load.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "config/hosts.h"
#include "tests/config/hosts_fixture.h"

namespace ferno::config {
namespace {

namespace fs = std::filesystem;

struct NormalizeCase {
  const char* in;
  const char* want;
};

class NormalizeHostnameTest : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeHostnameTest, Normalises) { EXPECT_EQ(NormalizeHostname(GetParam().in), GetParam().want); }

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeHostnameTest,
    testing::Values(NormalizeCase{"  https://gw.internal/  ", "gw.internal"},
                    NormalizeCase{"http://localhost:8080//", "http://localhost:8080"},
                    NormalizeCase{"gw.internal:9696", "gw.internal:9696"},
                    NormalizeCase{"gw.internal/", "gw.internal"},
                    NormalizeCase{"https://gw.internal/api/", "gw.internal/api"},
                    NormalizeCase{"HTTPS://gw.internal", "HTTPS://gw.internal"},  // prefixes are case-sensitive
                    NormalizeCase{"Gw.Internal", "Gw.Internal"},
                    NormalizeCase{"https://", "https:"},  // slashes go first, so no scheme is left to drop
                    NormalizeCase{"///", ""},
                    NormalizeCase{"\t\u00a0gw\u3000", "gw"},  // Unicode white space
                    NormalizeCase{"", ""}));

TEST_F(HostsFile, MissingFileIsAnEmptyTable) {
  Hosts h = load();
  EXPECT_TRUE(h.Names().empty());
  EXPECT_EQ(h.path(), file);
  // Loading must not create the file as a side effect.
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(HostsFile, EmptyAndEmptyMappingAndCommentOnlyHaveNoHosts) {
  // A lone ~ is YAML for null, so a null document counts as an empty table just as an empty file
  // does.
  for (const char* text : {"", "{}\n", "# nothing\n", "~\n"}) {
    writeAll(file, text);
    EXPECT_TRUE(load().Names().empty()) << text;
  }
}

TEST_F(HostsFile, DirectoryInPlaceOfTheFileIsAReadError) {
  fs::create_directories(file);
  auto h = LoadHosts();
  ASSERT_FALSE(h);
  EXPECT_EQ(h.error().text(), "read " + file + ": is a directory");
}

TEST_F(HostsFile, ParseErrorsNameThePath) {
  // In turn: broken syntax, a word for the expiry number, a list for a flag, a list at the top
  // level, text in place of a host's mapping, and a mapping in place of a string. Only the prefix
  // is compared, since the rest of the message varies with the fault.
  for (const char* text : {"h: [unclosed\n", "h:\n    oauth_expires_at: soon\n", "h:\n    insecure: [x]\n",
                           "- a\n- b\n", "h: text\n", "h:\n    user: {a: b}\n"}) {
    writeAll(file, text);
    auto h = LoadHosts();
    ASSERT_FALSE(h) << text;
    EXPECT_TRUE(h.error().text().starts_with("parse " + file + ": ")) << h.error().text();
  }
}

struct SizeCase {
  const char* name;
  std::function<void(const std::string& file)> make;
  bool loads;
};

class HostsFileSize : public HostsFile, public testing::WithParamInterface<SizeCase> {};

// An endless or huge file ends in a clear error instead of exhausting memory.
TEST_P(HostsFileSize, IsReadWithALimit) {
  // The callbacks create the file or link directly, so its directory has to exist beforehand.
  fs::create_directories(dir);
  GetParam().make(file);
  auto h = LoadHosts();
  if (GetParam().loads) {
    EXPECT_TRUE(h) << h.error().text();
    return;
  }
  ASSERT_FALSE(h);
  EXPECT_EQ(h.error().text(), "read " + file + ": file is larger than 4 MiB");
}

// Makes one long comment line, which parses as an empty table, so size alone decides whether it
// loads. The count must be at least 1, because back() on an empty string is undefined.
void comments(const std::string& file, std::size_t bytes) {
  std::string text(bytes, '#');
  text.back() = '\n';
  writeAll(file, text);
}

// /dev/zero never ends and reports no useful size, so the limit has to hold while reading, not
// just on the reported size. The sparse file claims 8 << 30 bytes, or 8 GiB, while taking up
// almost no disk space. The limit is inclusive: exactly kMaxHostsFileBytes loads and one byte more
// fails.
INSTANTIATE_TEST_SUITE_P(
    Files, HostsFileSize,
    testing::Values(SizeCase{"LinkToDevZero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }, false},
                    SizeCase{"OneByteOverTheLimit", [](const std::string& f) { comments(f, kMaxHostsFileBytes + 1); },
                             false},
                    SizeCase{"SparseHugeFile", [](const std::string& f) { writeAll(f, ""); fs::resize_file(f, std::uintmax_t{8} << 30); },
                             false},
                    SizeCase{"ExactlyAtTheLimit", [](const std::string& f) { comments(f, kMaxHostsFileBytes); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostsFile, KeysAreNormalisedOnLoadAndSave) {
  writeAll(file, "https://gw.internal/:\n    oauth_token: t1\n");
  Hosts h = load();
  EXPECT_EQ(h.Names(), std::vector<std::string>{"gw.internal"});
  ASSERT_TRUE(h.Get("gw.internal"));
  EXPECT_EQ(h.Get("gw.internal")->OAuthToken, "t1");
  // Saving without any change still rewrites the key in its normalised form, and the old spelling
  // does not remain beside it.
  ASSERT_TRUE(h.Save());
  EXPECT_EQ(readAll(file), "gw.internal:\n    oauth_token: t1\n");
}

struct DuplicateCase {
  const char* name;
  const char* yaml;
  const char* wantToken;
};

class HostsDuplicates : public HostsFile, public testing::WithParamInterface<DuplicateCase> {};

// Several keys in one file can normalise to the same host, yet the table keeps one entry for it. A
// key already written in normalised form wins wherever it stands; failing that, the earliest one
// does.
TEST_P(HostsDuplicates, NormalisedKeyWinsElseTheFirst) {
  writeAll(file, GetParam().yaml);
  Hosts h = load();
  EXPECT_EQ(h.Names(), std::vector<std::string>{"h"});
  EXPECT_EQ(h.Get("h").value_or(HostEntry{}).OAuthToken, GetParam().wantToken);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HostsDuplicates,
    testing::Values(DuplicateCase{"NormalisedAfter", "https://h/: {oauth_token: a}\nh: {oauth_token: b}\n", "b"},
                    DuplicateCase{"NormalisedBefore", "h: {oauth_token: b}\nhttps://h/: {oauth_token: a}\n", "b"},
                    DuplicateCase{"NeitherNormalised", "h/: {oauth_token: first}\nhttps://h: {oauth_token: second}\n",
                                  "first"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostsFile, GetSetDeleteAddressTheNormalisedName) {
  Hosts h = load();
  h.Set("gw.internal/", HostEntry{.OAuthToken = "one"});
  EXPECT_EQ(h.Get("https://gw.internal").value_or(HostEntry{}).OAuthToken, "one");
  EXPECT_FALSE(h.Get("http://gw.internal"));
  h.Set("https://gw.internal", HostEntry{.OAuthToken = "two"});
  EXPECT_EQ(h.Names(), std::vector<std::string>{"gw.internal"});
  EXPECT_EQ(h.Get("gw.internal/")->OAuthToken, "two");
  h.Set("http://gw.internal", HostEntry{.OAuthToken = "plain"});
  EXPECT_EQ(h.Names(), (std::vector<std::string>{"gw.internal", "http://gw.internal"}));
  // Names are compared whole; sharing a beginning with gw.internal is not enough to delete
  // anything.
  EXPECT_FALSE(h.Delete("gw.internal.example"));
  EXPECT_TRUE(h.Delete(" https://gw.internal/ "));
  EXPECT_FALSE(h.Get("gw.internal"));
  EXPECT_EQ(h.Names(), std::vector<std::string>{"http://gw.internal"});
  EXPECT_FALSE(fs::exists(file)) << "only Save writes";
}

TEST_F(HostsFile, NamesAreSortedByBytes) {
  Hosts h = load();
  for (const char* n : {"b.test", "a.test", "A.test"}) h.Set(n, HostEntry{.OAuthToken = "t"});
  // Byte order puts capitals first: A is 0x41 and a is 0x61.
  EXPECT_EQ(h.Names(), (std::vector<std::string>{"A.test", "a.test", "b.test"}));
}

TEST_F(HostsFile, RoundTripKeepsEveryField) {
  // Several values would change meaning if written to YAML without quotes: a colon followed by a
  // space, a leading #, a line break, and the text true, which must come back as a string and not
  // as a flag.
  HostEntry full{.AuthType = "bearer",
                 .LoginType = "oauth_device",
                 .LoginProvider = "github",
                 .User = "ana@example.com",
                 .OAuthToken = "tok: with colon",
                 .OAuthRefreshToken = "refresh",
                 .OAuthExpiresAt = -5,
                 .APIKey = "true",
                 .APIKeyHeader = "X-Key",
                 .BasicUser = "#user",
                 .BasicPassword = "p\"a\\ss\nword",
                 .Insecure = true};
  HostEntry apikey{.AuthType = "apikey", .APIKey = "123", .APIKeyHeader = ""};
  Hosts h = load();
  h.Set("https://a.test", full);
  h.Set("http://localhost:8080", apikey);
  h.Set("empty.test", HostEntry{});
  ASSERT_TRUE(h.Save());
  Hosts again = load();
  EXPECT_EQ(again.Names(), (std::vector<std::string>{"a.test", "empty.test", "http://localhost:8080"}));
  EXPECT_EQ(again.Get("a.test"), full);
  EXPECT_EQ(again.Get("http://localhost:8080"), apikey);
  // A host without any settings keeps its key and comes back as a default entry instead of
  // vanishing.
  EXPECT_EQ(again.Get("empty.test"), HostEntry{});
}

TEST_F(HostsFile, NewDirectoryAndFileAreOwnerOnly) {
  // Redirected before the load, because the table takes its path then. None of the three directory
  // levels exists yet, and the outermost and innermost are checked below.
  env.set("VORN_CONFIG_DIR", tmp / "new/deeper/cfg");
  Hosts h = load();
  h.Set("a.test", HostEntry{.OAuthToken = "t"});
  ASSERT_TRUE(h.Save());
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "new/deeper/cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((tmp / "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((tmp / "new/deeper/cfg/hosts.yml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(HostsFile, ExistingDirectoryIsLeftAsItIs) {
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0755);
  Hosts h = load();
  // Only directories that Save creates itself get mode 0700; one that is already there keeps the
  // mode its owner chose.
  ASSERT_TRUE(h.Save());
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(HostsFile, NoHostsIsWrittenAsEmptyMapping) {
  writeAll(file, "a.test:\n    oauth_token: t\n");
  Hosts h = load();
  ASSERT_TRUE(h.Delete("a.test"));
  ASSERT_TRUE(h.Save());
  EXPECT_EQ(readAll(file), "{}\n");
}

TEST_F(HostsFile, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  writeAll(file, "old.test:\n    oauth_token: old\n");
  ::chmod(file.c_str(), 0644);
  // A reader that opened the file before the save keeps seeing the complete old content.
  int reader = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  Hosts h = load();
  // Far longer than the old content, so writing into the existing file would show up through the
  // reader opened above.
  h.Set("new.test", HostEntry{.OAuthToken = std::string(100000, 'x')});
  ASSERT_TRUE(h.Save());
  // The old content is 31 bytes, so a buffer of 200 would also reveal anything added after it.
  std::string seen(200, '\0');
  ssize_t n = ::pread(reader, seen.data(), seen.size(), 0);
  ::close(reader);
  // pread returns -1 on failure, which must not be turned into a huge size.
  seen.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(seen, "old.test:\n    oauth_token: old\n");

  EXPECT_TRUE(readAll(file).starts_with("new.test:\n    oauth_token: xxx"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"hosts.yml"});
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a credentials file is always owner-only after a save";
}

TEST_F(HostsFile, SaveThroughASymbolicLinkKeepsTheLink) {
  std::string real = tmp / "elsewhere/real-hosts.yml";
  writeAll(real, "{}\n");
  fs::create_directories(dir);
  fs::create_symlink(real, file);
  Hosts h = load();
  h.Set("a.test", HostEntry{.OAuthToken = "t"});
  ASSERT_TRUE(h.Save());
  // Replacing the file under the link's own name would turn the link into a regular file and leave
  // the real one stale; the save has to work on the target.
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(readAll(real), "a.test:\n    oauth_token: t\n");
}

TEST_F(HostsFile, FailedSaveChangesNothing) {
  writeAll(tmp / "blocker", "not a directory");
  env.set("VORN_CONFIG_DIR", tmp / "blocker/cfg");
  auto h = LoadHosts();
  // A file where a directory should be: reading finds no directory, saving cannot create one.
  ASSERT_FALSE(h);
  EXPECT_EQ(h.error().text(), "open " + (tmp / "blocker/cfg/hosts.yml") + ": not a directory");

  env.set("VORN_CONFIG_DIR", dir);
  writeAll(file, "a.test:\n    oauth_token: t\n");
  // Loaded while everything is still in order, so the failure below belongs to Save alone.
  Hosts good = load();
  good.Set("b.test", HostEntry{.OAuthToken = "u"});
  fs::remove(file);
  // fs::remove deletes a directory only when it is empty, so the file has to go first.
  fs::remove(dir);
  writeAll(tmp / "cfg", "now a file");
  auto s = good.Save();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text(), "mkdir " + dir + ": not a directory");
  EXPECT_EQ(readAll(tmp / "cfg"), "now a file");
  // The table in memory keeps the unsaved change after the error.
  EXPECT_EQ(good.Names(), (std::vector<std::string>{"a.test", "b.test"}));
}

}  // namespace
}  // namespace ferno::config
