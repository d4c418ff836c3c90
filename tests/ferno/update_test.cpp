// The `update` command end to end against a local release server: lookup, comparison, prompt,
// digest rule, download, archives and the replaced executable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <sstream>

#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "ferno/update.h"
#include "ferno/update_payload.h"
#include "ferno/update_release.h"
#include "ferno/update_replace.h"
#include "ferno/update_version.h"
#include "ferno/update_zip_types.h"
#include "ferno/version.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "tests/testkit/scoped_env.h"
#include "tests/testkit/temp_dir.h"
#include "tests/testkit/test_server.h"
#include "tests/testkit/broken_streams.h"

namespace ferno {
namespace {

namespace fs = std::filesystem;
using testkit::Reply;
using testkit::TestServer;
using Recorded = testkit::Request;
using ::testing::HasSubstr;

// Runs the update command in-process against a local HTTP server that plays both the release API
// and the asset host. A run is judged by its status, its two output streams, the requests it made
// and what the installed file prints when executed. The fixture keeps the release in members that
// the server handler reads at request time, so a test sets tag, template and assets before it
// calls update(). Each installable program is the same built executable with a version marker
// appended. TearDown checks that no stray file stays behind. The last tests call version
// comparison and asset naming directly, without a server.
std::string sha256Of(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // One call does the whole hash and sets n to the bytes written, 32 for SHA-256. The buffer is
  // larger than that, so the loop below must stop at n.
  EVP_Digest(data.data(), data.size(), digest, &n, EVP_sha256(), nullptr);
  std::string hex;
  // Two digits with a leading zero for each byte, so 0x0a gives "0a" and the result is always 64
  // characters, the length the digest tests cut and extend.
  for (unsigned i = 0; i < n; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

// Tests fill this by position, so the order of the fields matters: {"vorn/", "", 0755, true} is a
// folder, and a fifth value such as AE_IFIFO sets another kind of entry.
struct ArchiveEntry {
  std::string path;
  std::string content;
  unsigned mode = 0755;
  bool directory = false;
  unsigned fileType = 0;  // when set, the entry's type in place of a file or folder
};

// A tar.gz or zip archive in memory.
std::string makeArchive(bool zip, const std::vector<ArchiveEntry>& entries) {
  std::string bytes;
  archive* a = archive_write_new();
  if (zip) {
    archive_write_set_format_zip(a);
  } else {
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
  }
  // Without this, libarchive pads the last block of a callback-written archive up to the full
  // block size, and the archive would carry extra bytes at its end.
  archive_write_set_bytes_in_last_block(a, 1);
  // The address of bytes travels through libarchive as the user pointer, and the callback appends
  // each block to it. The string must therefore outlive the close below, which still writes.
  archive_write_open(
      a, &bytes, nullptr,
      [](archive*, void* user, const void* data, size_t n) -> la_ssize_t {
        static_cast<std::string*>(user)->append(static_cast<const char*>(data), n);
        // Reports the whole block as taken; a smaller count would tell libarchive that part of it
        // is still to be written.
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const ArchiveEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    // An explicit type wins over the directory flag, and a regular file is what remains when
    // neither is set.
    archive_entry_set_filetype(entry, e.fileType != 0 ? e.fileType : e.directory ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, e.mode);
    // The size has to be known before the header is written, since it is stored there and limits
    // how much data the entry accepts.
    archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
    archive_write_header(a, entry);
    // Folders and FIFOs have no content here and consist of a header alone.
    if (!e.content.empty()) archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  // The archive is complete only after the close, which flushes the compressor and, for a zip,
  // writes the central directory that markZipEntry edits.
  archive_write_close(a);
  archive_write_free(a);
  return bytes;
}

// A release of the program: the stand-in executable (made for this machine) with its version
// appended, which it prints when run.
std::string program(std::string_view version) {
  // Read once per test process and reused by the many calls that follow; only the appended version
  // differs between releases.
  static const std::string built = [] {
    std::ifstream in(VORN_TEST_PAYLOAD_PROGRAM, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  // The program looks for the last marker in its own file and prints up to the next newline, so
  // both the marker and the closing newline are needed. Bytes after the ELF image do not disturb
  // its execution.
  return built + "\nVORN-TEST-VERSION=" + std::string(version) + "\n";
}

// Marks the zip entry `name` in the central directory as made on Unix with the file type `type`.
void markZipEntry(std::string& zip, const std::string& name, unsigned type) {
  // Looks for the signature that starts each central directory record. The search resumes 4 bytes
  // further on, past the signature just handled.
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4)) {
    // Zip stores numbers with the low byte first. The casts to unsigned char keep a byte above
    // 0x7F from being sign-extended into the result.
    auto u16 = [&](std::size_t off) {
      return static_cast<unsigned>(static_cast<unsigned char>(zip[at + off]) |
                                   static_cast<unsigned char>(zip[at + off + 1]) << 8);
    };
    // The name length is at offset 28 and the name itself at 46. Comparing the whole stored name
    // means that marking "vorn" leaves "bin/vorn" alone.
    if (zip.compare(at + 46, u16(28), name) != 0 || u16(28) != name.size()) continue;
    zip[at + 5] = 3;  // made by: Unix
    // A Unix mode sits in the upper 16 bits of the external attributes. For a FIFO, 010000 | 0755
    // is 0x11ED, so the value is 0x11ED0000 and the loop stores the bytes 00 00 ED 11 from offset
    // 38.
    const unsigned attributes = (type | 0755) << 16;
    for (int i = 0; i < 4; ++i) zip[at + 38 + i] = static_cast<char>((attributes >> (8 * i)) & 0xFF);
  }
}

// The stream is a temporary that closes at the end of its statement. This matters for programs,
// because Linux refuses to execute a file that is still open for writing. An existing file is
// truncated first.
void writeFile(const std::string& path, std::string_view data, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << data;
  fs::permissions(path, perms);
}

// Runs a program and returns its standard output.
std::string runProgram(const std::string& path) {
  std::string out;
  // The quotes keep a path with spaces in one piece; the path itself must not hold a single quote.
  // Error output is merged in, so a program that cannot start shows up as a text mismatch.
  FILE* pipe = ::popen(("'" + path + "' 2>&1").c_str(), "r");
  if (!pipe) return "popen failed";
  // A line longer than 255 characters arrives in pieces, which the loop joins again.
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  ::pclose(pipe);
  return out;
}

// Directory iteration has no fixed order, so the names are sorted for the ElementsAre checks,
// which compare position by position.
std::vector<std::string> folderEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Outcome {
  int status;
  std::string out, err;
};

// The members are public because the table in ReleaseAndDownloadFailures changes them through a
// plain UpdateTest&, which protected access would not allow from a test's own class.
class UpdateTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(dir_ / "tmp");
    fs::create_directories(dir_ / "bin");
    // Sends temporary files into the test's own folder, where TearDown can look for leftovers.
    env_.set("TMPDIR", dir_ / "tmp");
    target_ = dir_ / "bin/vorn";
    // Mode 0750 is unlike the usual 0755, so a replacement that merely used a default mode would
    // be noticed.
    writeFile(target_, program("1.2.0"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The settings are shared by the whole process. The copy has to be taken before the next lines
    // change them, so that TearDown can put the old values back.
    savedSettings_ = updateSettings();
    // The base ends in a slash while answer() expects a path with single slashes, so this also
    // covers joining the two without doubling the slash.
    updateSettings().releaseAPIBase = server_.url() + "/";
    // Directs the replacement at the file in the test folder, so that the running test binary is
    // not the one overwritten.
    updateSettings().replace = [this](const std::string& payload) { return replaceExecutableAt(target_, payload); };
    server_.handle([this](const Recorded& r) { return answer(r); });
  }

  void TearDown() override {
    // The replace function set by a test captures the fixture or a local variable, so it must not
    // stay in the shared settings once the test is over.
    updateSettings() = savedSettings_;
    // Nothing of any run is left behind: no download, no unpacked payload, no half-written file.
    EXPECT_THAT(folderEntries(dir_ / "tmp"), ::testing::IsEmpty());
    // A test that puts further files into either folder has to remove them itself before it ends.
    EXPECT_THAT(folderEntries(dir_ / "bin"), ::testing::ElementsAre("vorn"));
  }

  Reply answer(const Recorded& r) {
    // The repository in the manifest is "vorn cli", with a space, so the lookup matches only when
    // the command percent-encodes the name.
    if (r.path == "/repos/acme/vorn%20cli/releases/latest") return Reply{releaseStatus_, releaseBody(), "application/json", {}};
    auto asset = assets_.find(r.path);
    if (asset != assets_.end()) return Reply{200, asset->second, "application/octet-stream", {}};
    // The redirect leads to an asset path, so a test must also fill assets_["/assets/moved"] or
    // the second request ends in the 404 below.
    if (r.path == "/moved") return Reply{302, "", "", {{"Location", "/assets/moved"}}};
    return Reply{404, "{\"message\":\"Not Found\"}", "application/json", {}};
  }

  std::string releaseBody() {
    // A raw text replaces the whole answer, which is how a test sends JSON that breaks off midway.
    if (!rawRelease_.empty()) return rawRelease_;
    std::string list;
    for (const auto& [name, asset] : releaseAssets_) {
      if (!list.empty()) list += ",";
      // Doubled braces are literal braces to fmt. The values go in without JSON escaping, so
      // names, paths and digests must not contain quotes or backslashes.
      list += fmt::format(R"({{"name":"{}","browser_download_url":"{}{}","digest":"{}"}})", name, server_.url(),
                          asset.first, asset.second);
    }
    return fmt::format(R"({{"tag_name":"{}","html_url":"https://example.test/r","assets":[{}]}})", tag_, list);
  }

  // Publishes an asset served at /assets/<name> with the digest of its content.
  void publish(const std::string& name, const std::string& content) {
    publishWithDigest(name, content, "sha256:" + sha256Of(content));
  }
  // What is served and what the release advertises are kept apart, so a digest can disagree with
  // the content. Publishing a name again replaces its entry, while other names stay listed.
  void publishWithDigest(const std::string& name, const std::string& content, const std::string& digest) {
    assets_["/assets/" + name] = content;
    releaseAssets_[name] = {"/assets/" + name, digest};
  }

  // Runs `vorn update <args>` as a build of version current, with input as standard input. The
  // version comes from this argument and not from the file at target_, so the two can differ.
  Outcome update(std::vector<std::string> args, const std::string& current, const std::string& input = "",
                 bool failingInput = false) {
    // The template lands inside a double-quoted YAML string, so it must not contain a double quote
    // or a backslash.
    auto manifest = config::Load(fmt::format("cli:\n  name: vorn\nupdate:\n  github:\n    owner: acme\n"
                                             "    repo: vorn cli\n    asset: \"{}\"\n", assetTemplate_));
    EXPECT_TRUE(manifest) << manifest.error().text();
    ferno::StringOutStream out, err;
    ferno::StringInStream given(input);
    testkit::BrokenInput broken;
    // Both streams exist, and one is chosen. The cast gives the conditional a common base type,
    // which two different stream classes would not have on their own.
    InStream& in = failingInput ? static_cast<InStream&>(broken) : given;
    auto f = runtime::newFactory(*manifest, out, err, in);
    f->Build.version = current;
    args.insert(args.begin(), "update");
    int status = run(f, std::move(args));
    return {status, out.str(), err.str()};
  }

  // Counts requests over the whole test, not per run. The release lookup is left out, and a
  // redirected download counts twice, once for /moved and once for /assets/moved.
  int downloads() const {
    int n = 0;
    for (const Recorded& r : server_.requests()) n += r.path.starts_with("/assets/") || r.path == "/moved";
    return n;
  }

  // Declared first and therefore destroyed last, after the server and the environment that refer
  // to paths in it.
  testkit::TempDir dir_;
  testkit::ScopedEnv env_;
  TestServer server_;
  std::string target_;
  UpdateSettings savedSettings_;
  std::string tag_ = "v1.10.0";
  // One field has spaces inside its braces and the other has none, so both spellings are used.
  // With the default tag it renders as vorn_1.10.0, without the v.
  std::string assetTemplate_ = "{{.Name}}_{{ .Version }}";
  int releaseStatus_ = 200;
  std::string rawRelease_;
  // Maps a request path to the bytes served there.
  std::map<std::string, std::string> assets_;
  // Maps an asset name to its path on the server and its advertised digest.
  std::map<std::string, std::pair<std::string, std::string>> releaseAssets_;
};

TEST_F(UpdateTest, UpToDateShowsTheTagAsPublished) {
  tag_ = "v1.2.0";
  Outcome run = update({}, "1.2.0");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "vorn is up to date (v1.2.0)\n");
  // Asserted and not just expected, because the next line reads the first request. One request
  // also shows that nothing was downloaded.
  ASSERT_EQ(server_.requests().size(), 1u);
  const Recorded lookup = server_.requests()[0];
  EXPECT_EQ(lookup.method, "GET");
  EXPECT_EQ(lookup.header("Accept"), "application/vnd.github+json");
  EXPECT_EQ(lookup.header("X-GitHub-Api-Version"), "2022-11-28");
  EXPECT_FALSE(lookup.hasHeader("Authorization"));
}

TEST_F(UpdateTest, NewerThanLatestChangesNothing) {
  tag_ = "1.2.9";
  // The older release is fully installable and --yes removes the prompt, so the version comparison
  // alone has to stop this run.
  publish("vorn_1.2.9", program("1.2.9"));
  Outcome run = update({"--yes"}, "1.3.0");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "vorn is newer than latest release (1.3.0 > 1.2.9)\n");
  EXPECT_EQ(downloads(), 0);
  EXPECT_EQ(runProgram(target_), "vorn 1.2.0\n");
}

TEST_F(UpdateTest, NumericComparisonMakes110AnUpdateAndTheNewProgramRuns) {
  // Compared as text, "1.10.0" sorts before "1.2.0" because '1' is less than '2'; only comparing
  // 10 with 2 as numbers makes this an update.
  publish("vorn_1.10.0", program("1.10.0"));
  Outcome run = update({"--yes"}, "1.2.0");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Updated vorn to v1.10.0\n");
  EXPECT_EQ(runProgram(target_), "vorn 1.10.0\n");
  // The old executable's permission bits carry over to the new one.
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::mask,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // The download is the last request of a successful run, after the release lookup.
  const Recorded download = server_.requests().back();
  EXPECT_EQ(download.header("Accept"), "application/octet-stream");
}

// Case and surrounding spaces in the answer do not matter. An empty line and the end of input both
// count as no, and declining is not an error: the status stays 0.
TEST_F(UpdateTest, PromptAcceptsOnlyYes) {
  struct Case {
    std::string input;
    bool updates;
  } cases[] = {{"Y\n", true}, {" yes \n", true}, {"no\n", false}, {"\n", false}, {"", false}};
  publish("vorn_1.10.0", program("1.10.0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // An earlier case may have installed 1.10.0, so each pass starts again from 1.2.0.
    writeFile(target_, program("1.2.0"), fs::perms::owner_all);
    Outcome run = update({}, "1.2.0", c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string prompt = "Update vorn from 1.2.0 to v1.10.0? [y/N] ";
    // The prompt ends without a newline and the answer is not echoed, so the result text follows
    // on the same line.
    EXPECT_EQ(run.out, prompt + (c.updates ? "Updated vorn to v1.10.0\n" : "Update cancelled.\n"));
    EXPECT_EQ(runProgram(target_), c.updates ? "vorn 1.10.0\n" : "vorn 1.2.0\n");
  }
}

// A failed read differs from the end of input. An empty input in the test above cancels with
// status 0, while here the run fails with status 1.
TEST_F(UpdateTest, AnAnswerThatCannotBeReadIsAnError) {
  publish("vorn_1.10.0", program("1.10.0"));
  writeFile(target_, program("1.2.0"), fs::perms::owner_all);
  Outcome run = update({}, "1.2.0", "", /*failingInput=*/true);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: read standard input: input/output error\n");
  EXPECT_EQ(runProgram(target_), "vorn 1.2.0\n");
}

TEST_F(UpdateTest, BadDigestsStopBeforeAnyDownload) {
  const std::string content = program("1.10.0");
  const std::string hex = sha256Of(content);
  // In turn: no digest, another algorithm, 63 digits, 65 digits, 64 characters of which the last
  // two are not hex, and 64 good digits without an algorithm name.
  for (const std::string& digest : {std::string(), "sha512:" + hex, "sha256:" + hex.substr(1), "sha256:" + hex + "0",
                                    "sha256:" + hex.substr(2) + "zz", hex}) {
    SCOPED_TRACE(digest);
    publishWithDigest("vorn_1.10.0", content, digest);
    Outcome run = update({"--yes"}, "1.2.0");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: release asset \"vorn_1.10.0\" is missing a sha256 digest\n");
    // The count covers all passes so far, so it must still be zero after the last one.
    EXPECT_EQ(downloads(), 0);
  }
  // The algorithm name is not case-sensitive, the hex digits may be upper case.
  std::string upper = hex;
  // toupper is defined only for unsigned char values and EOF, hence the inner cast.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  publishWithDigest("vorn_1.10.0", content, "SHA256:" + upper);
  Outcome run = update({"--yes"}, "1.2.0");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(runProgram(target_), "vorn 1.10.0\n");
}

TEST_F(UpdateTest, DigestMismatchDeletesTheDownloadAndFails) {
  // The digest is well formed and passes the check made before downloading, so the mismatch can
  // only appear once the content has arrived. That is why one download is expected below.
  publishWithDigest("vorn_1.10.0", program("1.10.0"), "sha256:" + sha256Of("something else"));
  Outcome run = update({"--yes"}, "1.2.0");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: download vorn_1.10.0: sha256 mismatch\n");
  EXPECT_EQ(downloads(), 1);
  EXPECT_EQ(runProgram(target_), "vorn 1.2.0\n");
}

TEST_F(UpdateTest, ExecutableIsFoundInArchivesByBaseName) {
  struct Case {
    std::string suffix;
    bool zip;
    std::vector<ArchiveEntry> entries;
  } cases[] = {
      {".tar.gz", false,
       {{"vorn/", "", 0755, true}, {"README.md", "read me"}, {"docs/vorn.txt", "not it"},
        {"bin/vorn", program("1.10.0"), 0700}, {"other/vorn", program("9.9.9")}}},
      {".TGZ", false, {{"./vorn", program("1.10.0"), 0}}},
      {".zip", true, {{"dist/", "", 0755, true}, {"dist/vorn.exe", program("1.10.0")}}},
  };
  // The first archive holds a folder, a text file and two programs named vorn; the earlier one
  // must win, or the file would print 9.9.9. The others cover an upper-case suffix and a name
  // ending in .exe.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    writeFile(target_, program("1.2.0"), fs::perms::owner_all);
    // The suffix goes into the template and the published name alike, since the asset is looked up
    // by the rendered name.
    assetTemplate_ = "{{.Name}}_{{.Version}}" + c.suffix;
    publish("vorn_1.10.0" + c.suffix, makeArchive(c.zip, c.entries));
    Outcome run = update({"--yes"}, "1.2.0");
    EXPECT_EQ(run.status, 0) << run.err;
    // The entries carry the modes 0700, 0 and 0755. The program must run in all three cases, so
    // its execute bit cannot depend on the archive.
    EXPECT_EQ(runProgram(target_), "vorn 1.10.0\n");
  }
}

TEST_F(UpdateTest, ArchiveWithoutTheProgramFails) {
  // Without a version field the rendered name is vorn.zip whatever the tag is.
  assetTemplate_ = "{{.Name}}.zip";
  // A directory named like the program and a near miss do not count.
  publish("vorn.zip", makeArchive(true, {{"vorn/", "", 0755, true}, {"vorn.exe.txt", "x"}, {"xvorn", "x"}}));
  Outcome run = update({"--yes"}, "1.2.0");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: archive does not contain \"vorn\"\n");
  EXPECT_EQ(runProgram(target_), "vorn 1.2.0\n");
}

// A payload this machine cannot run never replaces the program, whatever its digest says.
TEST_F(UpdateTest, NoProgramForThisMachineReplacesNothing) {
  // Changes a single byte of a working program, so a refusal can only be due to that byte. The
  // offsets used below lie in the ELF header: 4 is the word size, 5 the byte order, 16 the file
  // type and 18 the processor.
  auto patched = [](std::size_t at, char value) {
    std::string bytes = program("1.10.0");
    bytes[at] = value;
    return bytes;
  };
  // The version text is appended at the end, so byte 18 of the header is untouched and still names
  // the processor of this machine.
  const char otherMachine = program("")[18] == '\x3e' ? '\xb7' : '\x3e';  // x86-64 or arm64, whichever this is not
  struct Case {
    std::string name, payload, reason;
  } cases[] = {
      {"text", "#!/bin/sh\necho vorn 1.10.0\n", "not an ELF executable"},
      {"zeros", std::string(4096, '\0'), "not an ELF executable"},
      {"empty", "", "not an ELF executable"},
      {"another word size", patched(4, program("")[4] == 2 ? 1 : 2), "an ELF file for another word size"},
      {"another byte order", patched(5, 2), "an ELF file for another byte order"},
      {"an object file", patched(16, 1), "an ELF file that is not an executable"},
      {"another processor", patched(18, otherMachine), "an ELF file for another processor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // publish() takes the digest from the payload itself, so the digest rule is met and only the
    // check of the program can refuse it.
    publish("vorn_1.10.0", c.payload);
    Outcome run = update({"--yes"}, "1.2.0");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: release asset \"vorn_1.10.0\" is not a program for this machine: " + c.reason + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(runProgram(target_), "vorn 1.2.0\n");
  }
}

// Only a regular file is the program, in a zip as in a tar: a FIFO (or any other kind) of the name
// is passed over.
TEST_F(UpdateTest, OnlyRegularFileEntriesAreTaken) {
  // The entry is first written as an empty regular file and then relabelled in the central
  // directory. In the mixed archive bin/vorn stays a regular file, as its full name differs.
  auto zipWithFifo = [](std::vector<ArchiveEntry> entries) {
    std::string zip = makeArchive(true, entries);
    markZipEntry(zip, "vorn", S_IFIFO);
    return zip;
  };
  struct Case {
    std::string name, suffix, archive, err;  // err empty: updated to 1.10.0
  } cases[] = {
      {"tar fifo then file", ".tar.gz",
       makeArchive(false, {{"vorn", "", 0755, false, AE_IFIFO}, {"bin/vorn", program("1.10.0")}}), ""},
      {"tar fifo only", ".tar.gz", makeArchive(false, {{"vorn", "", 0755, false, AE_IFIFO}}),
       "Error: archive does not contain \"vorn\"\n"},
      {"zip fifo then file", ".zip", zipWithFifo({{"vorn", ""}, {"bin/vorn", program("1.10.0")}}), ""},
      {"zip fifo only", ".zip", zipWithFifo({{"vorn", ""}}), "Error: archive does not contain \"vorn\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(target_, program("1.2.0"), fs::perms::owner_all);
    assetTemplate_ = "{{.Name}}_{{.Version}}" + c.suffix;
    publish("vorn_1.10.0" + c.suffix, c.archive);
    Outcome run = update({"--yes"}, "1.2.0");
    // An empty expected error stands for a successful update; the next two checks derive the
    // status and the installed version from it.
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(runProgram(target_), c.err.empty() ? "vorn 1.10.0\n" : "vorn 1.2.0\n");
  }
}

// Runs killed midway (kill -9 after the download, or before the rename) leave temporary files; the
// next run removes those that no run has touched for a while, and nothing else.
TEST_F(UpdateTest, LeftoversOfInterruptedRunsAreRemoved) {
  const fs::path tmp = dir_ / "tmp", bin = dir_ / "bin";
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  auto make = [&](const fs::path& path, bool old) {
    writeFile(path, "left over", fs::perms::owner_read | fs::perms::owner_write);
    // The time is set after writing, because the write itself would make the file new again.
    if (old) fs::last_write_time(path, longAgo);
  };
  make(tmp / "ferno-update-a1B2c3", true);
  make(tmp / "ferno-update-bin-d4E5f6", true);
  make(tmp / "ferno-update-running", false);  // a run still going
  make(tmp / "other-program-file", true);
  make(bin / ".vorn.update-g7H8i9", true);
  make(bin / ".vorn.update-running", false);
  // Old enough to go, but named after another program, so a run for vorn has to leave it.
  make(bin / ".other.update-j1K2l3", true);
  // The name fits the pattern and the file it points to is an hour old, yet both the link and its
  // target must stay.
  fs::create_symlink(tmp / "other-program-file", tmp / "ferno-update-link");

  publish("vorn_1.10.0", program("1.10.0"));
  Outcome run = update({"--yes"}, "1.2.0");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(runProgram(target_), "vorn 1.10.0\n");
  EXPECT_THAT(folderEntries(tmp), ::testing::ElementsAre("ferno-update-link", "ferno-update-running", "other-program-file"));
  EXPECT_THAT(folderEntries(bin), ::testing::ElementsAre(".other.update-j1K2l3", ".vorn.update-running", "vorn"));
  // The files that were rightly kept are removed by hand, because TearDown expects both folders to
  // be free of them.
  for (const char* kept : {"ferno-update-link", "ferno-update-running", "other-program-file"}) fs::remove(tmp / kept);
  for (const char* kept : {".other.update-j1K2l3", ".vorn.update-running"}) fs::remove(bin / kept);

  // A run that finds nothing to do cleans the temporary folder too.
  make(tmp / "ferno-update-m3N4o5", true);
  // The file on disk is 1.10.0 by now, but the run below is told it is 1.2.0, so this tag makes it
  // up to date.
  tag_ = "v1.2.0";
  Outcome upToDate = update({"--yes"}, "1.2.0");
  ASSERT_EQ(upToDate.status, 0) << upToDate.err;
  EXPECT_THAT(folderEntries(tmp), ::testing::IsEmpty());
}

TEST_F(UpdateTest, DevelopmentBuildRefuses) {
  Outcome run = update({"--yes"}, "dev");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Error: current version \"dev\" cannot be compared; build with RunOptions.Version or ldflags to enable "
            "update\n");
}

TEST_F(UpdateTest, ReleaseAndDownloadFailures) {
  struct Case {
    std::string name;
    std::function<void(UpdateTest&)> setUp;
    // Only the start of the message is compared, because the parse errors go on with details.
    std::string err;
  } cases[] = {
      {"lookup status", [](UpdateTest& t) { t.releaseStatus_ = 404; },
       "Error: fetch latest release: GitHub returned 404 Not Found\n"},
      {"invalid answer", [](UpdateTest& t) { t.rawRelease_ = "{\"tag_name\":"; }, "Error: parse latest release: "},
      {"no tag", [](UpdateTest& t) { t.tag_ = ""; }, "Error: latest release has no tag_name\n"},
      {"invalid tag", [](UpdateTest& t) { t.tag_ = "1.2.3+build"; },
       "Error: latest version \"1.2.3+build\" cannot be compared\n"},
      {"no asset", [](UpdateTest& t) { t.publish("vorn_1.10.0.zip", "x"); },
       "Error: release v1.10.0 has no asset \"vorn_1.10.0\"\n"},
      {"download status",
       [](UpdateTest& t) {
         // The release lists the asset with a well-formed digest, but nothing is stored at that
         // path, so the download itself gets the 404.
         t.releaseAssets_["vorn_1.10.0"] = {"/assets/gone", "sha256:" + sha256Of("x")};
       },
       "Error: download vorn_1.10.0: server returned 404 Not Found\n"},
      {"unknown template field", [](UpdateTest& t) { t.assetTemplate_ = "{{.Name}}_{{.Platform}}"; },
       "Error: render update asset template: "},
      {"unclosed template", [](UpdateTest& t) { t.assetTemplate_ = "{{.Name"; },
       "Error: parse update asset template: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes the fixture, and a 404 status left from the first would hide all later
    // failures. assets_ may stay filled, as the release answer lists only what is in
    // releaseAssets_.
    releaseStatus_ = 200;
    rawRelease_.clear();
    tag_ = "v1.10.0";
    assetTemplate_ = "{{.Name}}_{{ .Version }}";
    releaseAssets_.clear();
    c.setUp(*this);
    Outcome run = update({"--yes"}, "1.2.0");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    EXPECT_EQ(runProgram(target_), "vorn 1.2.0\n");
  }
}

TEST_F(UpdateTest, DownloadFollowsRedirects) {
  const std::string content = program("1.10.0");
  assets_["/assets/moved"] = content;
  // Filled by hand because publish() would list the asset at its final path. The digest is that of
  // the content behind the redirect.
  releaseAssets_["vorn_1.10.0"] = {"/moved", "sha256:" + sha256Of(content)};
  Outcome run = update({"--yes"}, "1.2.0");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(runProgram(target_), "vorn 1.10.0\n");
}

TEST_F(UpdateTest, SymbolicLinkKeepsPointingAtTheReplacedFile) {
  const std::string link = dir_ / "vorn-link";
  fs::create_symlink(target_, link);
  // Replaces the function from SetUp so that the update is given the link's path and not the
  // file's.
  updateSettings().replace = [&](const std::string& payload) { return replaceExecutableAt(link, payload); };
  publish("vorn_1.10.0", program("1.10.0"));
  Outcome run = update({"--yes"}, "1.2.0");
  EXPECT_EQ(run.status, 0) << run.err;
  // A rename onto the link itself would have turned it into a regular file and left bin/vorn at
  // the old version.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(runProgram(link), "vorn 1.10.0\n");
  fs::remove(link);
}

// A manifest without a GitHub section gives a program in which the command does not exist at all;
// with one, the command appears in help without any request being made.
TEST(UpdateMount, OnlyWithAGitHubSection) {
  StringInStream noInput;
  ferno::StringOutStream out, err;
  int status = run(runtime::newFactory(*config::Load(config::kEmbeddedManifest), out, err, noInput), {"update"});
  EXPECT_EQ(status, 1);
  EXPECT_THAT(err.str(), HasSubstr("unknown command \"update\" for \"vorn\""));

  ferno::StringOutStream helpOut, helpErr;
  auto withUpdate = config::Load("cli:\n  name: vorn\nupdate:\n  github:\n    owner: o\n    repo: r\n    asset: a\n");
  ASSERT_TRUE(withUpdate) << withUpdate.error().text();
  run(runtime::newFactory(*withUpdate, helpOut, helpErr, noInput), {"update", "--help"});
  EXPECT_THAT(helpOut.str(), HasSubstr("Update this CLI from GitHub Releases"));
  EXPECT_THAT(helpOut.str(), HasSubstr("--yes    Update without prompting"));
}

// Missing parts count as zero, so "1.2" equals "1.2.0". A suffix ranks below the plain version,
// and two suffixes compare as text, which puts rc10 before rc9. Surrounding white space is
// ignored.
TEST(UpdateVersions, Comparison) {
  struct Case {
    std::string current, latest;
    int order;
  } cases[] = {
      {"1.2.0", "v1.2.0", 0},   {"v1.2.0", "1.2", 0},         {"1", "1.0.0", 0},
      {"1.2.0", "1.10.0", -1},  {"1.3.0", "1.2.9", 1},        {"2.0.0", "10.0.0", -1},
      {"1.2.0-rc1", "1.2.0", -1}, {"v1.2.0-rc1", "1.2.0", -1}, {"1.2.0", "1.2.0-rc1", 1},
      {"1.2.0-rc1", "1.2.0-rc2", -1}, {"1.2.0-rc10", "1.2.0-rc9", -1}, {" 1.2.0\n", "1.2.0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current + " vs " + c.latest);
    auto order = compareVersions(c.current, c.latest);
    ASSERT_TRUE(order) << order.error().text();
    EXPECT_EQ(*order, c.order);
  }
  // Covers missing numbers, a fourth part, empty parts in the middle and at the end, a build
  // suffix, an upper-case V and a letter in place of a number.
  for (const std::string bad : {"", "v", "1.2.3.4", "1..2", "1.2.3+build", "V1.2.3", "1.x.0", "1.2."}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseVersion(bad));
  }
  // A part that is not a number is named in the error, while too many parts give only the general
  // message.
  EXPECT_EQ(parseVersion("1.x").error().text(), "parsing \"x\": invalid syntax");
  EXPECT_EQ(parseVersion("1.2.3.4").error().text(), "invalid version");
}

TEST(UpdateAssetName, FieldsAndTemplateErrors) {
  // Version drops the leading v of the tag and Tag keeps it, so v1.4.0 appears here as both 1.4.0
  // and v1.4.0.
  auto name = renderUpdateAssetName("vorn", "{{.Name}}_{{.Version}}_{{.Tag}}_{{ .OS }}-{{.Arch}}.tar.gz", "v1.4.0");
  ASSERT_TRUE(name) << name.error().text();
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(*name, "vorn_1.4.0_v1.4.0_linux-amd64.tar.gz");
#endif
  EXPECT_TRUE(name->starts_with("vorn_1.4.0_v1.4.0_")) << *name;
  // Closing braces without an opening pair are ordinary text.
  EXPECT_EQ(*renderUpdateAssetName("vorn", "plain}}name", "v1"), "plain}}name");

  struct Case {
    std::string tmpl, prefix;
  } cases[] = {
      {"{{.Name", "parse update asset template: "},
      {"{{}}", "parse update asset template: "},
      {"{{Name}}", "parse update asset template: "},
      {"{{.Name | printf}}", "parse update asset template: "},
      {"{{.name}}", "render update asset template: "},
      {"{{.Os}}", "render update asset template: "},
  };
  // A field that is not a dot and a name fails while parsing, as does a pipe. {{.name}} and
  // {{.Os}} have the right form and fail only when rendered, since field names are case-sensitive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl);
    auto bad = renderUpdateAssetName("vorn", c.tmpl, "v1.0.0");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().text().starts_with(c.prefix)) << bad.error().text();
  }
}

}  // namespace
}  // namespace ferno
