/*
 * Keeps the hosts file as a map in memory and merges changes back into it. Loading normalises each
 * key, and Get, Set and Delete normalise their argument the same way, so different spellings meet
 * at one entry. Set and Delete also record the name in changed_, and Save replays just those names
 * onto a fresh read of the file.
 */
#include "config/hosts.h"

#include <filesystem>

#include "config/config_dir.h"
#include "config/file_ops.h"
#include "config/hosts_format.h"
#include "support/file_read.h"
#include "support/text.h"

namespace ferno::config {

std::string NormalizeHostname(std::string_view name) {
  std::string_view s = trimSpace(name);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  if (s.starts_with("http://")) return std::string(s);
  if (s.starts_with("https://")) s.remove_prefix(8);
  return std::string(s);
}

Result<Hosts> LoadHosts() {
  VORN_ASSIGN_OR_RETURN(const std::string path, hostsPath());
  return loadHostsAt(path);
}

Result<Hosts> loadHostsAt(const std::string& path) {
  Hosts hosts(path);
  VORN_ASSIGN_OR_RETURN(const auto data, readFileIfExists(path, kMaxHostsFileBytes));
  // A file that does not exist yet gives an empty table, not an error.
  if (!data) return hosts;

  VORN_ASSIGN_OR_RETURN_WRAP(auto parsed, parseHosts(*data), "parse " + path);
  for (auto& [key, entry] : parsed) {
    std::string normalized = NormalizeHostname(key);
    // A key already in normalised form always wins over spellings that only normalise to it.
    if (hosts.entries_.contains(normalized) && key != normalized) continue;
    hosts.entries_[normalized] = std::move(entry);
  }
  return hosts;
}

std::optional<HostEntry> Hosts::Get(std::string_view name) const {
  auto it = entries_.find(NormalizeHostname(name));
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void Hosts::Set(std::string_view name, HostEntry entry) {
  std::string key = NormalizeHostname(name);
  entries_[key] = std::move(entry);
  changed_.insert(std::move(key));
}

bool Hosts::Delete(std::string_view name) {
  std::string key = NormalizeHostname(name);
  // This call does not record an unknown name, so by itself it cannot make Save remove an entry
  // another process added.
  if (entries_.erase(key) == 0) return false;
  changed_.insert(std::move(key));
  return true;
}

std::vector<std::string> Hosts::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

Status Hosts::Save() const {
  const auto dir = std::filesystem::path(path_).parent_path();
  if (!dir.empty())
    VORN_TRY(makeDirsFollowingLinks(dir.string(), 0700));
  // Parallel logins to different hosts each keep their entry: the read-modify-write is one step.
  VORN_ASSIGN_OR_RETURN(const auto lock, FileLock::acquire(path_ + ".lock"));
  VORN_ASSIGN_OR_RETURN(Hosts current, loadHostsAt(path_));
  for (const auto& name : changed_) {
    auto it = entries_.find(name);
    // A changed name that is no longer in the table was deleted, so it goes from the fresh copy
    // too.
    if (it == entries_.end()) current.entries_.erase(name);
    else current.entries_[name] = it->second;
  }
  // Under the lock no save is in progress, so every temporary file there is a dead save's copy.
  removeStaleTemporaries(path_);
  return replaceFileAtomically(path_, serializeHosts(current.entries_), 0600);
}

}  // namespace ferno::config
