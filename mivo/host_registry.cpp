/*
 * Turns a JSON list of hosts into Host values, then answers which of them a caller named or the
 * machine shows, and which folder a host uses for a scope. LoadHostSpec picks the text and
 * parseHostSpec decodes it; ResolveHosts and DetectHosts select from the resulting vector. The
 * path functions share defaults, which fills in a missing home or working directory, and
 * expandHostPath, which anchors a registry path to one of the two. Nothing is cached, so a
 * registry file is read and parsed again on each load.
 */
#include "mivo/host_registry.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include <unistd.h>

#include "embedded/mivo_registry.h"
#include "mivo/file_io.h"
#include "mivo/paths.h"
#include "support/env.h"
#include "support/json_value.h"

namespace mivo {
namespace {

// A missing key and a value of another type both give "", so a host with a numeric id is accepted
// with an empty one.
std::string stringMember(const rapidjson::Value& obj, std::string_view key) {
  const rapidjson::Value* v = ferno::findMember(obj, key);
  return v && v->IsString() ? std::string(ferno::stringOf(*v)) : std::string();
}

// Keeps the string elements in order and drops the rest: ["a", 3, "b"] gives a and b, and a bare
// string in place of the array gives nothing.
std::vector<std::string> stringsMember(const rapidjson::Value& obj, std::string_view key) {
  std::vector<std::string> out;
  const rapidjson::Value* v = ferno::findMember(obj, key);
  if (!v || !v->IsArray()) return out;
  for (const auto& e : v->GetArray())
    if (e.IsString()) out.emplace_back(ferno::stringOf(e));
  return out;
}

}  // namespace

ferno::Result<std::vector<Host>> parseHostSpec(std::string_view text) {
  auto doc = ferno::decodeJSON(text);
  if (!doc) return ferno::fail(doc.error());
  if (!doc->IsObject()) return ferno::fail("invalid host spec: not a JSON object");
  std::vector<Host> hosts;
  const rapidjson::Value* list = ferno::findMember(*doc, "hosts");
  // A missing or null list is an empty registry, not an error. Any other non-array fails, and so
  // does the whole document when one entry is not an object.
  if (!list || list->IsNull()) return hosts;
  if (!list->IsArray()) return ferno::fail("invalid host spec: hosts is not a list");
  for (const auto& h : list->GetArray()) {
    if (!h.IsObject()) return ferno::fail("invalid host spec: a host is not an object");
    hosts.push_back(Host{
        .ID = stringMember(h, "id"),
        .DisplayName = stringMember(h, "displayName"),
        .Aliases = stringsMember(h, "aliases"),
        .ProjectSkillsDir = stringsMember(h, "projectSkillsDirs"),
        .UserSkillsDir = stringsMember(h, "userSkillsDirs"),
        .Detect = stringsMember(h, "detect"),
        .Status = stringMember(h, "status"),
        .Notes = stringsMember(h, "notes"),
    });
  }
  return hosts;
}

namespace {

// Any scope other than kScopeUser, an empty one included, reads the project folders. The result
// refers into host, so host must outlive it.
const std::vector<std::string>& scopeDirs(const Scope& scope, const Host& host) {
  return scope == kScopeUser ? host.UserSkillsDir : host.ProjectSkillsDir;
}

}  // namespace

std::string_view compiledHostSpec() {
  auto text = ferno::embedded::mivo_registry().read("hosts.json");
  return text ? *text : std::string_view();
}

ferno::Result<std::vector<Host>> LoadHostSpec(const std::string& path) {
  if (path.empty()) return parseHostSpec(compiledHostSpec());
  auto text = readWholeFile(path);
  if (!text) return ferno::fail(text.error());
  return parseHostSpec(*text);
}

std::pair<std::vector<Host>, Problems> ResolveHosts(const std::string& mode, const std::vector<std::string>& ids,
                                                    const std::vector<Host>& registry) {
  if (mode == "*") return {registry, {}};
  if (mode.empty() || mode == "auto") return {{}, {}};
  std::map<std::string, const Host*> byName;
  for (const Host& h : registry) {
    // A name used twice goes to the entry stored last, so an alias can take over the id of an
    // earlier host. The pointers refer into registry, which must stay unchanged while the map is
    // in use.
    byName[h.ID] = &h;
    for (const auto& alias : h.Aliases) byName[alias] = &h;
  }
  std::vector<Host> hosts;
  Problems problems;
  std::set<std::string> added;
  for (const auto& id : ids) {
    auto found = byName.find(id);
    if (found == byName.end()) {
      problems.push_back({{"agent", id}, {"reason", "unknown-host"}});
      continue;
    }
    // Duplicates are judged by the host's ID, not by the name asked for: for a host with id x and
    // alias y, the list y, x gives one host.
    if (added.insert(found->second->ID).second) hosts.push_back(*found->second);
  }
  return {std::move(hosts), std::move(problems)};
}

std::string expandHostPath(const std::string& path, const std::string& home, const std::string& cwd) {
  if (path.size() >= 2 && path.starts_with("~/")) return joinPath(home, std::string_view(path).substr(2));
  return joinPath(cwd, path);
}

std::pair<std::string, std::string> defaults(const std::string& home, const std::string& cwd) {
  std::string h = home;
  if (h.empty()) {
    h = ferno::envValue("HOME");
  }
  std::string c = cwd;
  if (c.empty()) {
    // getcwd writes a NUL-terminated path, and assigning through c_str() stops at that NUL instead
    // of keeping all 4096 characters. A path too long for the buffer makes getcwd fail and leaves
    // c empty.
    std::string buf(4096, '\0');
    if (::getcwd(buf.data(), buf.size()) != nullptr) c = buf.c_str();
  }
  return {h, c};
}

// Does not check whether the folder exists, so the result follows list order alone and can serve
// DetectHosts as a sort key. chooseScopePath may return a later folder for the same host.
std::string canonicalScopePath(const Scope& scope, const std::string& home, const std::string& cwd, const Host& host) {
  const auto& dirs = scopeDirs(scope, host);
  if (dirs.empty()) return "";
  auto [h, c] = defaults(home, cwd);
  return expandHostPath(dirs.front(), h, c);
}

std::string chooseScopePath(const Scope& scope, const std::string& home, const std::string& cwd, const Host& host) {
  const auto& dirs = scopeDirs(scope, host);
  if (dirs.empty()) return "";
  auto [h, c] = defaults(home, cwd);
  // List order is preference: with folders a and b where just b exists, b is returned; with
  // neither, the fallback is a.
  for (const auto& dir : dirs) {
    std::string expanded = expandHostPath(dir, h, c);
    if (exists(expanded)) return expanded;
  }
  return expandHostPath(dirs.front(), h, c);
}

ferno::Result<std::vector<Host>> DetectHosts(const std::string& home, const std::string& cwd,
                                             const std::string& hostsFile, const Scope& scope) {
  auto registry = LoadHostSpec(hostsFile);
  if (!registry) return ferno::fail(registry.error());
  auto [h, c] = defaults(home, cwd);
  std::vector<Host> found;
  for (const Host& host : *registry) {
    if (host.Detect.empty()) continue;
    // A shared folder in first place rules the host out here, even if a later marker of that host
    // exists.
    const std::string& marker = host.Detect.front();
    // Shared folders say nothing about which agent made them.
    if (marker == "~/.agents" || marker == "~/.agents/skills" || marker == "~/.config/agents") continue;
    if (exists(expandHostPath(marker, h, c))) found.push_back(host);
  }
  if (scope.empty()) return found;
  std::vector<std::pair<std::string, Host>> keyed;
  // std::move is just a cast, and the pair is built after both arguments are evaluated, so the key
  // is computed while host still has its contents.
  for (auto& host : found) keyed.emplace_back(canonicalScopePath(scope, h, c, host), std::move(host));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // Hosts with the same folder end up side by side, ordered by id. A host with no folder for the
    // scope has the key "" and sorts first.
    return std::tie(a.first, a.second.ID) < std::tie(b.first, b.second.ID);
  });
  std::vector<Host> ordered;
  for (auto& [key, host] : keyed) ordered.push_back(std::move(host));
  return ordered;
}

}  // namespace mivo
