/*
 * Writes a bundle of files to disk, either straight into the target or through a sibling folder
 * that is swapped in by renames. Both ways use copySkillBundle for the files and then
 * writeContentMetadata for the record of what was installed. The first failing step decides the
 * returned status, and replaceManagedSkill also tries to put the old folder back when the final
 * move fails.
 */
#include "mivo/install_files.h"

#include <ctime>

#include <fmt/format.h>

#include "mivo/file_io.h"
#include "mivo/metadata.h"
#include "mivo/paths.h"

namespace mivo {

ferno::Status copySkillBundle(const BundleFiles& files, const std::string& folder) {
  if (auto ok = makeDirs(folder, 0755); !ok) return ok;
  for (const auto& f : files) {
    // Paths are normalised (no "..", no leading "/"), so every file lands inside `folder`.
    const std::string path = folder + "/" + f.Path;
    // A file can be created only in an existing directory, so "a/b/c.txt" first needs folder/a/b.
    // A name without a slash needs just the folder itself.
    if (auto slash = f.Path.rfind('/'); slash != std::string::npos)
      if (auto ok = makeDirs(folder + "/" + f.Path.substr(0, slash), 0755); !ok) return ok;
    // A Mode of 0 counts as unset and becomes 0644.
    if (auto ok = writeNewFile(path, f.Contents, f.Mode == 0 ? 0644 : f.Mode); !ok) return ok;
  }
  return {};
}

namespace {

ferno::Status writeContentMetadata(const std::string& folder, const ManagedContent& c) {
  return writeMetadata(folder, c.appID, c.skillName, c.hash, c.source, c.sourceID, c.version, c.provenance);
}

}  // namespace

ferno::Status copyManagedSkill(const BundleFiles& files, const std::string& target, const ManagedContent& content) {
  // Clearing first keeps files of an older copy that the new bundle lacks from staying behind.
  if (auto ok = removeTree(target); !ok) return ok;
  if (auto ok = copySkillBundle(files, target); !ok) return ok;
  return writeContentMetadata(target, content);
}

std::string stagingName(const std::string& target, std::chrono::system_clock::time_point at) {
  const auto sinceEpoch = at.time_since_epoch();
  // Rounding down keeps the fraction non-negative before the epoch too: -0.25 s becomes -1 s and
  // 750000000 ns, where truncation would give a negative fraction.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count();
  std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  ::localtime_r(&t, &local);
  return fmt::format("{}.mivo-{:04}{:02}{:02}{:02}{:02}{:02}.{:09}", target, local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, nanos);
}

ferno::Status replaceManagedSkill(const BundleFiles& files, const std::string& target, const ManagedContent& content,
                                  const RenameFunc& renameIn, const ClockFunc& nowIn) {
  const RenameFunc rename = renameIn ? renameIn : RenameFunc(renamePath);
  const auto at = nowIn ? nowIn() : std::chrono::system_clock::now();
  const std::string staging = stagingName(target, at);
  const std::string backup = staging + "-backup";

  (void)removeTree(staging);
  if (auto ok = copySkillBundle(files, staging); !ok) return ok;
  if (auto ok = writeContentMetadata(staging, content); !ok) {
    (void)removeTree(staging);
    return ok;
  }
  // The target is untouched until this rename, so an earlier failure leaves it as it was.
  if (auto ok = rename(target, backup); !ok) {
    (void)removeTree(staging);
    return ok;
  }
  auto moved = rename(staging, target);
  // The new content is already in place here, so an error from removing the backup does not mean
  // that the old content is back.
  if (moved) return removeTree(backup);
  (void)removeTree(staging);
  // The backup returns only when the target name is free; a link there counts as occupying it. The
  // caller gets the error of the failed move, whatever the restore returns.
  if (!exists(target) && !isSymlink(target) && (exists(backup) || isSymlink(backup))) (void)rename(backup, target);
  return moved;
}

}  // namespace mivo
