#pragma once
// Writing a skill into its target folder. Every write is built in a staging folder beside the target
// and moved into place whole, so the target is never seen half written: a fresh copy is renamed in,
// a replacement is swapped in. A run that was killed leaves at most staging and backup folders,
// which the next run clears away (recoverInterrupted).
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "mivo/skill_bundle.h"
#include "support/error.h"

namespace mivo {

// What a managed copy records about its content.
struct ManagedContent {
  std::string appID{};
  std::string skillName{};
  std::string hash{};
  std::string source{};
  std::string sourceID{};
  std::string version{};
  std::map<std::string, std::string> provenance{};
};

// Creates `folder` (0755, with missing parents) and writes every file with its permission bits.
ferno::Status copySkillBundle(const BundleFiles& files, const std::string& folder);

using RenameFunc = std::function<ferno::Status(const std::string& from, const std::string& to)>;
using ClockFunc = std::function<std::chrono::system_clock::time_point()>;

// The file-system steps of writing a skill; empty members take the real ones (copySkillBundle,
// exchangePaths, renamePath, the system clock). Tests replace them to fail at a chosen point.
struct InstallSteps {
  std::function<ferno::Status(const BundleFiles&, const std::string&)> copy{};
  std::function<ferno::Result<bool>(const std::string&, const std::string&)> exchange{};
  RenameFunc rename{};
  ClockFunc now{};
};

// Removes whatever is at `target` (a link as a link), builds the bundle and its metadata in a
// staging folder and renames that to `target`. On failure the staging folder is removed.
ferno::Status copyManagedSkill(const BundleFiles& files, const std::string& target, const ManagedContent& content,
                               const InstallSteps& steps = {});

// Builds the new content in "<target>.mivo-<YYYYMMDDhhmmss.nnnnnnnnn>" beside the target and swaps
// it with the target in one step, then removes the previous content. Where the file system cannot
// swap, the target moves to that name + "-backup" and the staging folder to the target; when that
// last move fails, the backup is moved back. On every failure the staging folder is removed and the
// previous folder stays in place.
ferno::Status replaceManagedSkill(const BundleFiles& files, const std::string& target, const ManagedContent& content,
                                  const InstallSteps& steps = {});

// Puts right what an interrupted run left beside `target`: a missing target gets back the newest
// backup folder, and the other staging and backup folders of this target are removed. Folders held
// by a run still going on are left alone.
ferno::Status recoverInterrupted(const std::string& target);

// "<target>.mivo-" and the local time as YYYYMMDDhhmmss.nnnnnnnnn.
std::string stagingName(const std::string& target, std::chrono::system_clock::time_point at);

}  // namespace mivo
