// Saving the hosts file while other processes save it too, and after saves that were killed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/file_ops.h"
#include "config/hosts.h"
#include "tests/config/hosts_fixture.h"

namespace ferno::config {
namespace {

namespace fs = std::filesystem;

// A directory is listed in no fixed order, so the names are sorted before they are compared. Names
// that begin with a dot are included, as temporary files have them.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct InterleavedCase {
  const char* name;
  const char* before;  // the file before both loads
  std::function<void(Hosts&)> first;
  std::function<void(Hosts&)> second;
  const char* after;  // the file after the first and then the second table is saved
};

// The parameter comes in through the interface class because HostsFile is already a test fixture;
// TestWithParam would bring in a second one.
class HostsInterleavedSaves : public HostsFile, public testing::WithParamInterface<InterleavedCase> {};

// Two processes load the file, then both save: the later save keeps what the earlier one wrote.
TEST_P(HostsInterleavedSaves, KeepEveryChange) {
  writeAll(file, GetParam().before);
  // Both tables are loaded before either is saved, so the second one is out of date when its turn
  // comes. Writing it out whole would undo the first save.
  Hosts one = load();
  Hosts two = load();
  GetParam().first(one);
  GetParam().second(two);
  ASSERT_TRUE(one.Save());
  ASSERT_TRUE(two.Save());
  EXPECT_EQ(readAll(file), GetParam().after);
}

void setToken(Hosts& h, const char* host, const char* token) { h.Set(host, HostEntry{.OAuthToken = token}); }

// In LogoutAndLogin the second table still holds a.test from its load, yet its save must not bring
// the host back. In RefreshAndLoginElsewhere it still holds the old token, which must not replace
// the new one; the URL given there is stored as "b.test". In the last case the second table never
// had a.test, so deleting it is no change, and the host the first save added stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostsInterleavedSaves,
    testing::Values(
        InterleavedCase{"LoginsToDifferentHosts", "{}\n", [](Hosts& h) { setToken(h, "a.test", "ta"); },
                        [](Hosts& h) { setToken(h, "b.test", "tb"); },
                        "a.test:\n    oauth_token: ta\nb.test:\n    oauth_token: tb\n"},
        InterleavedCase{"LogoutAndLogin", "a.test:\n    oauth_token: ta\n", [](Hosts& h) { h.Delete("a.test"); },
                        [](Hosts& h) { setToken(h, "b.test", "tb"); }, "b.test:\n    oauth_token: tb\n"},
        InterleavedCase{"RefreshAndLoginElsewhere", "a.test:\n    oauth_token: old\n",
                        [](Hosts& h) { setToken(h, "a.test", "new"); },
                        [](Hosts& h) { setToken(h, "https://b.test/", "tb"); },
                        "a.test:\n    oauth_token: new\nb.test:\n    oauth_token: tb\n"},
        InterleavedCase{"SameHostLastSaveWins", "{}\n", [](Hosts& h) { setToken(h, "a.test", "first"); },
                        [](Hosts& h) { setToken(h, "a.test", "second"); }, "a.test:\n    oauth_token: second\n"},
        InterleavedCase{"DeleteOfAnUnknownHostChangesNothing", "{}\n", [](Hosts& h) { setToken(h, "a.test", "ta"); },
                        [](Hosts& h) { h.Delete("a.test"); }, "a.test:\n    oauth_token: ta\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs `child` in a forked process; its return value is the exit status.
pid_t forkRunning(const std::function<int()>& child) {
  // The child leaves through `_exit`, which skips exit handlers and does not flush output buffers
  // copied from the parent. Otherwise the test program's own output could appear twice.
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(child());
  return pid;
}

bool exitedCleanly(pid_t pid) {
  int status = 0;
  // A child killed by a signal has no exit status, so WIFEXITED must be checked before WEXITSTATUS
  // is read.
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(HostsFile, ParallelLoginsFromManyProcessesKeepEveryEntry) {
  constexpr int kProcesses = 8;
  constexpr int kRounds = 20;
  // The pipe is a starting gate. A read from it blocks while any process holds the write end, so
  // each child closes its copy first. When the parent closes the last one, every read returns 0,
  // which is why only a negative result counts as a failure.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(forkRunning([&, p] {
      ::close(start[1]);
      char byte;
      if (::read(start[0], &byte, 1) < 0) return 1;  // all begin together, when the parent closes the pipe
      // Each process writes a host of its own, again and again, and loads the file anew for each
      // round. The exit status tells a failed load (1) from a failed save (2).
      for (int round = 0; round < kRounds; ++round) {
        auto hosts = LoadHosts();
        if (!hosts) return 1;
        hosts->Set("h" + std::to_string(p) + ".test", HostEntry{.OAuthToken = "t" + std::to_string(round)});
        if (!hosts->Save()) return 2;
      }
      return 0;
    }));
  }
  ::close(start[0]);
  ::close(start[1]);
  // The file is read only after every child has ended, so no save can still be under way.
  for (pid_t child : children) EXPECT_TRUE(exitedCleanly(child));

  Hosts h = load();
  ASSERT_EQ(h.Names().size(), std::size_t{kProcesses}) << readAll(file);
  // The last round is number 19, so each host must end with "t19". An older token would mean that
  // another process wrote back an outdated entry.
  for (const auto& name : h.Names()) EXPECT_EQ(h.Get(name)->OAuthToken, "t" + std::to_string(kRounds - 1)) << name;
  EXPECT_EQ(namesIn(dir), std::vector<std::string>{"hosts.yml"}) << "no lock or temporary file stays behind";
}

// Whether /proc/locks shows process `pid` waiting for a lock.
bool waitingForALock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  std::string line;
  // The arrow marks a process that waits for a lock, as opposed to one that holds it. The space
  // after the number keeps process 12 from matching a line for process 123.
  const std::string waiter = "-> FLOCK  ADVISORY  WRITE " + std::to_string(pid) + " ";
  while (std::getline(locks, line))
    if (line.find(waiter) != std::string::npos) return true;
  return false;
}

TEST_F(HostsFile, SaveRereadsTheFileUnderTheLock) {
  if (!fs::exists("/proc/locks")) GTEST_SKIP() << "no /proc/locks to see a waiting process";
  writeAll(file, "{}\n");
  // The child starts once the lock is held; forked earlier, so it shares no open lock file.
  int go[2];
  // This gate sends a byte instead of only closing, because the child must start after the lock is
  // taken and not merely when the pipe ends.
  ASSERT_EQ(::pipe(go), 0);
  pid_t child = forkRunning([&] {
    ::close(go[1]);
    char byte;
    // End of file returns 0 and is refused here, so the child does not go on without the signal.
    if (::read(go[0], &byte, 1) != 1) return 3;
    auto hosts = LoadHosts();
    if (!hosts) return 1;
    hosts->Set("child.test", HostEntry{.OAuthToken = "c"});
    return hosts->Save() ? 0 : 2;
  });
  ::close(go[0]);
  // This must be the same path that a save locks, or the child would not wait for it.
  auto held = FileLock::acquire(file + ".lock");
  ASSERT_TRUE(held) << held.error().text();
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ::close(go[1]);
  // Wait until the child's save waits for the lock; a save that does not wait ends instead.
  bool waited = false;
  int status = 0;
  // Polls until one of two things happens: the child shows up as waiting, or it has ended. WNOHANG
  // keeps the check from blocking.
  while (!(waited = waitingForALock(child)))
    if (::waitpid(child, &status, WNOHANG) == child) break;
  // The child was already collected by the waitpid above, so the test leaves here and does not
  // wait for it a second time.
  if (!waited) {
    ADD_FAILURE() << "the save did not wait for the lock";
    return;
  }
  // What another process saves while holding the lock is in the file the waiting save reads.
  writeAll(file, "holder.test:\n    oauth_token: h\n");
  { auto release = std::move(*held); }
  EXPECT_TRUE(exitedCleanly(child));
  // The child loaded the table while the file was still `{}`, so holder.test can be in the result
  // only because the save read the file again once it had the lock.
  EXPECT_EQ(readAll(file), "child.test:\n    oauth_token: c\nholder.test:\n    oauth_token: h\n");
}

TEST_F(HostsFile, LockFileIsOwnerOnlyAndRemovedOnRelease) {
  fs::create_directories(dir);
  // A umask of 022 takes away only write access for group and others, so a file created with 0666
  // would show as 0644 and fail the check.
  const mode_t umaskBefore = ::umask(022);  // the mode asked for, not a strict umask, makes it 0600
  {
    auto lock = FileLock::acquire(file + ".lock");
    ASSERT_TRUE(lock) << lock.error().text();
    struct stat st {};
    // Unlike stat, lstat describes the entry itself, so a link in place of the lock file would not
    // pass as a regular file.
    ASSERT_EQ(::lstat((file + ".lock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  ::umask(umaskBefore);
  EXPECT_FALSE(fs::exists(file + ".lock"));
}

TEST_F(HostsFile, LockFileIsNeverFollowedThroughALink) {
  const std::string elsewhere = tmp / "elsewhere";
  for (bool targetExists : {false, true}) {
    SCOPED_TRACE(targetExists ? "link to a file" : "dangling link");
    // Both rounds start from nothing: the first round's link goes with the directory, and its
    // target is removed separately because it lies outside.
    fs::remove_all(dir);
    fs::remove(elsewhere);
    writeAll(file, "a.test:\n    oauth_token: ta\n");
    if (targetExists) writeAll(elsewhere, "keep");
    fs::create_symlink(elsewhere, file + ".lock");
    Hosts h = load();
    h.Set("b.test", HostEntry{.OAuthToken = "tb"});
    auto saved = h.Save();
    ASSERT_FALSE(saved);
    // This is the system's text for ELOOP, the error for opening a link when links must not be
    // followed.
    EXPECT_EQ(saved.error().text(), "open " + file + ".lock: too many levels of symbolic links");
    // With a dangling link, an open that followed it could create the target. With a real file,
    // the content check below shows that it was not emptied.
    EXPECT_EQ(fs::exists(elsewhere), targetExists);
    if (targetExists) {
      EXPECT_EQ(readAll(elsewhere), "keep");
    }
    // The lock could not be taken, so the save must fail before it touches the hosts file.
    EXPECT_EQ(readAll(file), "a.test:\n    oauth_token: ta\n");
  }
}

enum class Kind { File, Directory, Link };

struct LeftoverCase {
  const char* name;
  Kind kind;
  bool removed;
};

class HostsStaleTemporaries : public HostsFile, public testing::WithParamInterface<LeftoverCase> {};

// A save killed midway leaves its temporary file, a full copy of every secret; the next save
// removes such files and nothing else.
TEST_P(HostsStaleTemporaries, NextSaveRemovesOnlyItsOwn) {
  writeAll(file, "a.test:\n    oauth_token: ta\n");
  const std::string leftover = dir + "/" + GetParam().name;
  const std::string target = tmp / "target";
  writeAll(target, "not ours");
  // The leftover is made as the kind under test. The link points to a file outside the directory,
  // so removing or overwriting through it would show there.
  switch (GetParam().kind) {
    case Kind::File: writeAll(leftover, "a.test:\n    oauth_token: secret copy\n"); break;
    case Kind::Directory: fs::create_directories(leftover); break;
    case Kind::Link: fs::create_symlink(target, leftover); break;
  }
  Hosts h = load();
  h.Set("b.test", HostEntry{.OAuthToken = "tb"});
  ASSERT_TRUE(h.Save());
  // symlink_status looks at the link itself. A plain exists on the path would follow it and report
  // on the target instead.
  EXPECT_EQ(!fs::exists(fs::symlink_status(leftover)), GetParam().removed);
  EXPECT_EQ(readAll(target), "not ours");
  EXPECT_EQ(readAll(file), "a.test:\n    oauth_token: ta\nb.test:\n    oauth_token: tb\n");
}

// A name is taken for a leftover when it is a dot, the hosts file's name, ".tmp-" and exactly six
// letters or digits. "Ab12C" has five, "Ab12Cde" seven, and "Ab-2Cd" contains a hyphen, so they
// stay. "Dir123" and "Lnk123" fit the pattern and are kept only because they are not regular
// files.
INSTANTIATE_TEST_SUITE_P(
    Names, HostsStaleTemporaries,
    testing::Values(LeftoverCase{".hosts.yml.tmp-Ab12Cd", Kind::File, true},
                    LeftoverCase{".hosts.yml.tmp-XXXXXX", Kind::File, true},
                    LeftoverCase{".hosts.yml.tmp-Ab12C", Kind::File, false},
                    LeftoverCase{".hosts.yml.tmp-Ab12Cde", Kind::File, false},
                    LeftoverCase{".hosts.yml.tmp-Ab-2Cd", Kind::File, false},
                    LeftoverCase{"hosts.yml.tmp-Ab12Cd", Kind::File, false},
                    LeftoverCase{".other.yml.tmp-Ab12Cd", Kind::File, false},
                    LeftoverCase{".hosts.yml.tmp-Dir123", Kind::Directory, false},
                    LeftoverCase{".hosts.yml.tmp-Lnk123", Kind::Link, false}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so
      // ".hosts.yml.tmp-Ab12Cd" becomes "_hosts_yml_tmp_Ab12Cd". The results must stay distinct,
      // since two cases may not share a name. The cast is needed because isalnum is undefined for
      // negative values.
      std::string name;
      for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace ferno::config
