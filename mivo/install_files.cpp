#include "mivo/install_files.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include "mivo/file_io.h"
#include "mivo/metadata.h"
#include "mivo/paths.h"
#include "support/os_error.h"

namespace mivo {

ferno::Status copySkillBundle(const BundleFiles& files, const std::string& folder) {
  if (auto ok = makeDirsRefusingLinks(folder, 0755); !ok) return ok;
  for (const auto& f : files) {
    // Paths are normalised (no "..", no leading "/"), so every file lands inside `folder`.
    const std::string path = folder + "/" + f.Path;
    if (auto slash = f.Path.rfind('/'); slash != std::string::npos)
      if (auto ok = makeDirsRefusingLinks(folder + "/" + f.Path.substr(0, slash), 0755); !ok) return ok;
    if (auto ok = writeNewFile(path, f.Contents, f.Mode == 0 ? 0644 : f.Mode); !ok) return ok;
  }
  return {};
}

namespace {

constexpr const char* kStagingMark = ".mivo-";
constexpr const char* kBackupSuffix = "-backup";

ferno::Status writeContentMetadata(const std::string& folder, const ManagedContent& c) {
  return writeMetadata(folder, c.appID, c.skillName, c.hash, c.source, c.sourceID, c.version, c.provenance);
}

// The steps with the real ones in place of those not given.
InstallSteps realSteps(const InstallSteps& given) {
  InstallSteps s = given;
  if (!s.copy) s.copy = copySkillBundle;
  if (!s.exchange) s.exchange = exchangePaths;
  if (!s.rename) s.rename = renamePath;
  if (!s.now) s.now = [] { return std::chrono::system_clock::now(); };
  return s;
}

struct Staged {
  std::string path;
  FolderLock lock;  // held until the run is done with it, so another run's recovery leaves it alone
};

// A fresh staging folder beside `target` holding the bundle and its metadata. On failure nothing of
// it is left.
ferno::Result<Staged> stage(const BundleFiles& files, const std::string& target, const ManagedContent& content,
                            const InstallSteps& steps) {
  // Between creating the folder and locking it, another run's recovery may take it for a leftover:
  // then it is made again under a new name.
  for (int attempt = 0;; ++attempt) {
    Staged staged{stagingName(target, steps.now()), {}};
    (void)removeTree(staged.path);
    if (auto ok = makeDirsRefusingLinks(staged.path, 0755); !ok) {
      (void)removeTree(staged.path);
      return ferno::fail(ok.error());
    }
    bool heldElsewhere = false;
    staged.lock = FolderLock::tryLock(staged.path, heldElsewhere);
    if (!staged.lock.held()) {
      if (!heldElsewhere) (void)removeTree(staged.path);
      if (attempt < 3) continue;
      return ferno::failf("lock {}: taken by another run", staged.path);
    }
    auto written = steps.copy(files, staged.path);
    if (written) written = writeContentMetadata(staged.path, content);
    if (!written) {
      (void)removeTree(staged.path);
      return ferno::fail(written.error());
    }
    return staged;
  }
}

// Whether `name` is "<base>.mivo-<14 digits>.<9 digits>", with "-backup" after it when `backup`.
bool isLeftoverName(std::string_view name, std::string_view base, bool backup) {
  const std::string prefix = std::string(base) + kStagingMark;
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  if (backup) {
    if (!name.ends_with(kBackupSuffix)) return false;
    name.remove_suffix(std::string_view(kBackupSuffix).size());
  }
  if (name.size() != 24 || name[14] != '.') return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (i != 14 && (name[i] < '0' || name[i] > '9')) return false;
  return true;
}

}  // namespace

ferno::Status copyManagedSkill(const BundleFiles& files, const std::string& target, const ManagedContent& content,
                               const InstallSteps& given) {
  const InstallSteps steps = realSteps(given);
  if (auto ok = removeTree(target); !ok) return ok;
  auto staged = stage(files, target, content, steps);
  if (!staged) return ferno::fail(staged.error());
  if (auto moved = steps.rename(staged->path, target); !moved) {
    (void)removeTree(staged->path);
    return moved;
  }
  return {};
}

std::string stagingName(const std::string& target, std::chrono::system_clock::time_point at) {
  const auto sinceEpoch = at.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count();
  std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  ::localtime_r(&t, &local);
  return fmt::format("{}{}{:04}{:02}{:02}{:02}{:02}{:02}.{:09}", target, kStagingMark, local.tm_year + 1900,
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, nanos);
}

ferno::Status replaceManagedSkill(const BundleFiles& files, const std::string& target, const ManagedContent& content,
                                  const InstallSteps& given) {
  const InstallSteps steps = realSteps(given);
  auto staged = stage(files, target, content, steps);
  if (!staged) return ferno::fail(staged.error());
  const std::string& staging = staged->path;

  auto swapped = steps.exchange(staging, target);
  if (!swapped) {
    (void)removeTree(staging);
    return ferno::fail(swapped.error());
  }
  // The previous content now stands at the staging name.
  if (*swapped) return removeTree(staging);

  // No swap in one step: the target is missing between the two renames. The lock keeps another
  // run's recovery off the backup meanwhile; should this run die there, the next run restores it.
  const std::string backup = staging + kBackupSuffix;
  bool heldElsewhere = false;
  FolderLock previous = FolderLock::tryLock(target, heldElsewhere);
  if (auto ok = steps.rename(target, backup); !ok) {
    (void)removeTree(staging);
    return ok;
  }
  auto moved = steps.rename(staging, target);
  if (moved) return removeTree(backup);
  (void)removeTree(staging);
  if (!exists(target) && !isSymlink(target) && (exists(backup) || isSymlink(backup))) (void)steps.rename(backup, target);
  return moved;
}

ferno::Status recoverInterrupted(const std::string& target) {
  const auto slash = target.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* dir = ::opendir(parent.c_str());
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return ferno::fail(ferno::osError("open", parent, errno));
  }
  std::vector<std::string> staging, backups;
  while (dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (isLeftoverName(name, base, true)) backups.emplace_back(name);
    else if (isLeftoverName(name, base, false)) staging.emplace_back(name);
  }
  ::closedir(dir);
  // The names carry the time they were made: the newest backup sorts last.
  std::sort(backups.begin(), backups.end());

  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT) {
    for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
      const std::string path = parent + "/" + *it;
      bool heldElsewhere = false;
      FolderLock lock = FolderLock::tryLock(path, heldElsewhere);
      if (!lock.held()) continue;
      if (auto back = renamePath(path, target); !back) return back;
      backups.erase(std::next(it).base());
      break;
    }
  }
  for (const auto* names : {&staging, &backups}) {
    for (const auto& name : *names) {
      const std::string path = parent + "/" + name;
      bool heldElsewhere = false;
      FolderLock lock = FolderLock::tryLock(path, heldElsewhere);
      if (heldElsewhere) continue;
      if (auto removed = removeTree(path); !removed) return removed;
    }
  }
  return {};
}

}  // namespace mivo
