#pragma once
// Writing a skill into its target folder: a fresh copy, or a replacement through a staging folder
// and a backup so that a failed update leaves the previous folder in place.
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

// Removes whatever is at `target` (a link as a link), then copies the bundle and its metadata.
ferno::Status copyManagedSkill(const BundleFiles& files, const std::string& target, const ManagedContent& content);

using RenameFunc = std::function<ferno::Status(const std::string& from, const std::string& to)>;
using ClockFunc = std::function<std::chrono::system_clock::time_point()>;

// Builds the new content in "<target>.mivo-<YYYYMMDDhhmmss.nnnnnnnnn>" beside the target, moves the
// target to that name + "-backup", moves the staging folder in and removes the backup. When the
// last move fails, the backup is moved back so the previous folder stays in place.
ferno::Status replaceManagedSkill(const BundleFiles& files, const std::string& target, const ManagedContent& content,
                                  const RenameFunc& rename = {}, const ClockFunc& now = {});

// "<target>.mivo-" and the local time as YYYYMMDDhhmmss.nnnnnnnnn.
std::string stagingName(const std::string& target, std::chrono::system_clock::time_point at);

}  // namespace mivo
