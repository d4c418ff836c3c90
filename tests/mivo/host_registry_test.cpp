// The host registry: the compiled-in document, resolution of names, detection and scope folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <rapidjson/document.h>
#include <unistd.h>

#include "mivo/host_registry.h"
#include "mivo/paths.h"
#include "mivo_fixture.h"

namespace mivo {
namespace {

using testing::TempDir;
using testing::makeDir;
using testing::writeText;

// Checks the registry of hosts, from the JSON document to the folders a skill goes into.
// LoadHostSpec turns a document into Host records, ResolveHosts picks records by name, DetectHosts
// picks them by markers on disk, and the scope path functions turn a record into one folder. The
// tests pass temporary home and working folders in as arguments, so the hosts and folders found
// depend on what each test creates. Several expectations pin exact counts and orders, so an edit
// of the compiled-in document has to be matched here.
std::vector<std::string> ids(const std::vector<Host>& hosts) {
  std::vector<std::string> out;
  for (const auto& h : hosts) out.push_back(h.ID);
  return out;
}

// The result refers into hosts, so the vector must outlive it, and the id must be one that the
// list holds.
const Host& byID(const std::vector<Host>& hosts, const std::string& id) {
  auto it = std::find_if(hosts.begin(), hosts.end(), [&](const Host& h) { return h.ID == id; });
  EXPECT_NE(it, hosts.end()) << id;
  return *it;
}

// With no file named, the loader falls back to the compiled-in document. A failure is recorded and
// gives an empty list.
std::vector<Host> registry() {
  auto hosts = LoadHostSpec("");
  EXPECT_TRUE(hosts.has_value());
  return hosts ? *hosts : std::vector<Host>{};
}

TEST(HostRegistry, DocumentHolds72HostsInAscendingUniqueIdOrder) {
  rapidjson::Document doc;
  // Parse reads up to a terminating null character, which the copy in a std::string provides.
  std::string text(compiledHostSpec());
  doc.Parse(text.c_str());
  ASSERT_FALSE(doc.HasParseError());
  EXPECT_STREQ(doc["$schema"].GetString(), "./hosts.schema.json");
  EXPECT_EQ(doc["schemaVersion"].GetInt(), 1);
  const auto& hosts = doc["hosts"];
  ASSERT_EQ(hosts.Size(), 72u);
  std::set<std::string> seen;
  std::string previous;
  for (const auto& h : hosts.GetArray()) {
    std::string id = h["id"].GetString();
    EXPECT_TRUE(seen.insert(id).second) << "duplicate " << id;
    // The comparison is strict and starts from an empty string, so the first id passes if it isn't
    // empty. The set above also catches a repeated id that is not next to its twin.
    EXPECT_LT(previous, id) << "out of order";
    previous = id;
  }
}

TEST(HostRegistry, StatusesAliasesNotesAndNames) {
  auto hosts = registry();
  ASSERT_EQ(hosts.size(), 72u);
  std::map<std::string, std::vector<std::string>> byStatus;
  for (const auto& h : hosts) {
    byStatus[h.Status].push_back(h.ID);
    // These two hosts are the only ones that may have aliases; giving another host an alias means
    // changing this condition.
    if (h.ID != "kimi-cli" && h.ID != "roo") {
      EXPECT_TRUE(h.Aliases.empty()) << h.ID;
    }
    if (h.ID != "codex" && h.ID != "eve" && h.ID != "kimi-cli" && h.ID != "promptscript") {
      EXPECT_TRUE(h.Notes.empty()) << h.ID;
    }
  }
  // The ids stand in registry order, because the loop above appends them in that order. The three
  // groups hold 3, 6 and 63 hosts, which makes 72, so no host has a status outside them.
  EXPECT_EQ(byStatus["verified"], (std::vector<std::string>{"claude-code", "codex", "opencode"}));
  EXPECT_EQ(byStatus["documented"],
            (std::vector<std::string>{"cline", "cursor", "gemini-cli", "github-copilot", "roo", "warp"}));
  EXPECT_EQ(byStatus["community"].size(), 63u);
  EXPECT_EQ(byID(hosts, "kimi-cli").Aliases, std::vector<std::string>{"kimi-code-cli"});
  EXPECT_EQ(byID(hosts, "roo").Aliases, std::vector<std::string>{"roo-code"});
  EXPECT_EQ(byID(hosts, "eve").Notes.size(), 2u);
  EXPECT_EQ(byID(hosts, "codex").Notes,
            std::vector<std::string>{"Keep both ~/.agents/skills and ~/.codex/skills for compatibility."});
  EXPECT_EQ(byID(hosts, "inference-sh").DisplayName, "inference.sh");
}

TEST(HostRegistry, RowsOfBothTables) {
  auto hosts = registry();
  using V = std::vector<std::string>;
  struct Row {
    std::string id, name;
    V project, user, detect;
  };
  // The order inside each list counts: scope paths prefer earlier folders, and detection looks at
  // the first marker. eve and promptscript have no user folders, which the scope tests below rely
  // on.
  const Row rows[] = {
      {"zenflow", "Zenflow", {".zencoder/skills"}, {"~/.zencoder/skills"}, {"~/.zencoder"}},
      {"droid", "Droid", {".factory/skills"}, {"~/.factory/skills"}, {"~/.factory"}},
      {"codex", "Codex", {".agents/skills"}, {"~/.agents/skills", "~/.codex/skills"}, {"~/.codex", "~/.agents/skills", "~/.agents"}},
      {"eve", "Eve", {"agent/skills"}, {}, {"agent", "package.json"}},
      {"promptscript", "PromptScript", {".agents/skills"}, {}, {".promptscript", "promptscript.yaml"}},
      {"astrbot", "AstrBot", {"data/skills"}, {"~/.astrbot/data/skills"}, {"~/.astrbot", "data/skills", "~/.astrbot/data"}},
      {"openclaw", "OpenClaw", {"skills"}, {"~/.openclaw/skills"}, {"~/.openclaw", "~/.clawdbot", "~/.moltbot"}},
      {"cursor", "Cursor", {".agents/skills", ".cursor/skills"}, {"~/.cursor/skills", "~/.agents/skills"}, {"~/.cursor", "~/.agents"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    const Host& h = byID(hosts, r.id);
    EXPECT_EQ(h.DisplayName, r.name);
    EXPECT_EQ(h.ProjectSkillsDir, r.project);
    EXPECT_EQ(h.UserSkillsDir, r.user);
    EXPECT_EQ(h.Detect, r.detect);
  }
  const Host& warp = byID(hosts, "warp");
  EXPECT_EQ(warp.ProjectSkillsDir.size(), 10u);
  EXPECT_EQ(warp.UserSkillsDir.back(), "~/.opencode/skills");
  EXPECT_EQ(warp.Detect.size(), 10u);
}

TEST(HostRegistry, LoadsAFileAndReportsBadOnes) {
  TempDir dir;
  // Unknown keys are ignored at both levels, and a list that is absent from the host stays empty.
  writeText(dir / "hosts.json", R"({"hosts":[{"id":"x","projectSkillsDirs":["p"],"extra":1}],"other":true})");
  auto hosts = LoadHostSpec(dir / "hosts.json");
  ASSERT_TRUE(hosts.has_value());
  ASSERT_EQ(hosts->size(), 1u);
  EXPECT_EQ((*hosts)[0].ID, "x");
  EXPECT_TRUE((*hosts)[0].UserSkillsDir.empty());

  // A document without hosts is a valid, empty registry, unlike the cut-off JSON below, which is
  // an error.
  writeText(dir / "empty.json", "{}");
  auto none = LoadHostSpec(dir / "empty.json");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());

  writeText(dir / "bad.json", "{");
  EXPECT_FALSE(LoadHostSpec(dir / "bad.json").has_value());
  auto missing = LoadHostSpec(dir / "missing.json");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().text().find("missing.json"), std::string::npos);

  // /dev/zero never reaches its end and reports no useful size, so the limit has to be applied to
  // the bytes as they are read. Without it the load would not finish.
  ASSERT_EQ(::symlink("/dev/zero", (dir / "endless.json").c_str()), 0);
  auto endless = LoadHostSpec(dir / "endless.json");
  ASSERT_FALSE(endless.has_value());
  EXPECT_EQ(endless.error().text(), "read " + (dir / "endless.json") + ": file is larger than 64 MiB");
}

TEST(HostRegistry, ResolveHosts) {
  auto hosts = registry();
  // The alias and the id lead to the same host, which is listed once.
  auto [roo, rooProblems] = ResolveHosts("explicit", {"roo-code", "roo"}, hosts);
  EXPECT_EQ(ids(roo), std::vector<std::string>{"roo"});
  EXPECT_TRUE(rooProblems.empty());

  // Names are matched with their case. An unknown name comes back as a problem beside the hosts
  // and does not fail the call.
  auto [none, problems] = ResolveHosts("explicit", {"Claude-Code"}, hosts);
  EXPECT_TRUE(none.empty());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], (Problem{{"agent", "Claude-Code"}, {"reason", "unknown-host"}}));

  // The star takes the whole registry in its own order and pays no attention to the names passed
  // with it.
  auto [all, allProblems] = ResolveHosts("*", {"ignored"}, hosts);
  EXPECT_EQ(ids(all), ids(hosts));
  EXPECT_TRUE(allProblems.empty());

  // These modes leave the choice to detection, so ResolveHosts returns nothing even when a valid
  // name is passed.
  EXPECT_TRUE(ResolveHosts("auto", {"codex"}, hosts).first.empty());
  EXPECT_TRUE(ResolveHosts("", {"codex"}, hosts).first.empty());

  // The result follows the order of the request, not of the registry: the second zed is dropped,
  // nope becomes the one problem, and kimi-code-cli is turned into kimi-cli.
  auto [mixed, mixedProblems] = ResolveHosts("explicit", {"zed", "nope", "codex", "zed", "kimi-code-cli"}, hosts);
  EXPECT_EQ(ids(mixed), (std::vector<std::string>{"zed", "codex", "kimi-cli"}));
  EXPECT_EQ(mixedProblems.size(), 1u);
}

TEST(HostRegistry, Detection) {
  struct Case {
    std::string name;
    std::vector<std::string> homeDirs, cwdDirs;
    Scope scope;
    std::vector<std::string> want;
  };
  // A marker counts only if it is the first in a host's list: codex also lists ~/.agents/skills,
  // yet that folder alone detects nothing. Markers without a tilde are looked up in the working
  // folder, even in user scope, as eve shows. The scope changes only the order of the hosts found,
  // so cursor comes first for project and claude-code for user.
  const Case cases[] = {
      {"codex alone", {".codex"}, {}, "", {"codex"}},
      {".agents alone detects nothing", {".agents/skills", ".config/agents"}, {}, "user", {}},
      {"claude-code before cursor in user scope", {".cursor", ".claude"}, {}, "user", {"claude-code", "cursor"}},
      {"cursor before claude-code in project scope", {".cursor", ".claude"}, {}, "project", {"cursor", "claude-code"}},
      {"registry order without a scope", {".cursor", ".claude"}, {}, "", {"claude-code", "cursor"}},
      {"eve from agent", {}, {"agent"}, "user", {"eve"}},
      {"markers in the working folder", {}, {".promptscript", ".replit"}, "", {"promptscript", "replit"}},
      {"only the first marker counts", {".kimi", ".config/agents"}, {}, "", {}},
      {"nothing", {}, {}, "user", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New folders for each case keep the markers of one case from being detected in the next.
    TempDir home, cwd;
    for (const auto& d : c.homeDirs) makeDir(home / d);
    for (const auto& d : c.cwdDirs) makeDir(cwd / d);
    auto found = DetectHosts(home.path().string(), cwd.path().string(), "", c.scope);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(ids(*found), c.want);
  }
}

TEST(HostRegistry, DetectionPassesRegistryErrorsUp) {
  TempDir dir;
  EXPECT_FALSE(DetectHosts(dir.path().string(), dir.path().string(), dir / "missing.json", "user").has_value());
}

TEST(HostRegistry, ScopePaths) {
  auto hosts = registry();
  TempDir home, cwd;
  const Host& codex = byID(hosts, "codex");
  // Neither of the two user folders of codex exists yet, so the first in its list is chosen.
  EXPECT_EQ(chooseScopePath("user", home.path().string(), cwd.path().string(), codex), home / ".agents/skills");
  EXPECT_EQ(canonicalScopePath("user", home.path().string(), cwd.path().string(), codex), home / ".agents/skills");
  makeDir(home / ".codex/skills");
  // Now the second folder exists and the first does not, so chooseScopePath moves to the existing
  // one. canonicalScopePath ignores the disk and stays with the first.
  EXPECT_EQ(chooseScopePath("user", home.path().string(), cwd.path().string(), codex), home / ".codex/skills");
  EXPECT_EQ(canonicalScopePath("user", home.path().string(), cwd.path().string(), codex), home / ".agents/skills");
  EXPECT_EQ(chooseScopePath("project", home.path().string(), cwd.path().string(), codex), cwd / ".agents/skills");
  // A scope that is not user is treated as project.
  EXPECT_EQ(chooseScopePath("anything", home.path().string(), cwd.path().string(), codex), cwd / ".agents/skills");
  for (const char* id : {"eve", "promptscript"}) {
    SCOPED_TRACE(id);
    // A host without user folders gives an empty path, which callers must check before they join
    // anything to it.
    EXPECT_EQ(chooseScopePath("user", home.path().string(), cwd.path().string(), byID(hosts, id)), "");
    EXPECT_EQ(canonicalScopePath("user", home.path().string(), cwd.path().string(), byID(hosts, id)), "");
  }
}

TEST(HostRegistry, PathExpansion) {
  // Only a leading tilde with a slash stands for the home folder. A lone tilde, ~user, $HOME and
  // even a leading slash are taken as plain names below the working folder. Dot segments are
  // resolved after the join, so ~/../../etc becomes /home/u/../../etc and then /etc.
  struct Case {
    std::string path, want;
  } const cases[] = {
      {"~/.codex/skills", "/home/u/.codex/skills"},
      {"~", "/work/p/~"},
      {"/abs/skills", "/work/p/abs/skills"},
      {"~user/x", "/work/p/~user/x"},
      {".agents//skills/./x/../y", "/work/p/.agents/skills/y"},
      {"~/../../etc", "/etc"},
      {"$HOME/x", "/work/p/$HOME/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(expandHostPath(c.path, "/home/u", "/work/p"), c.want);
  }
  // With both base folders empty the result is a relative path, without a leading slash.
  EXPECT_EQ(expandHostPath("~/x", "", ""), "x");
}

TEST(HostRegistry, DefaultsFillOnlyEmptyValues) {
  ferno::testkit::ScopedEnv env;
  env.set("HOME", "/home/from-env");
  // HOME is read only when no home folder is passed in; the next line shows that a given one wins.
  EXPECT_EQ(defaults("", "/c").first, "/home/from-env");
  EXPECT_EQ(defaults("/h", "/c"), (std::pair<std::string, std::string>{"/h", "/c"}));
  EXPECT_FALSE(defaults("/h", "").second.empty());
}

TEST(HostRegistry, PermissionDeniedCountsAsPresent) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
  TempDir dir;
  makeDir(dir / "locked/inner");
  ::chmod((dir / "locked").c_str(), 0);
  // With no rights on the parent, the system refuses the lookup before it can say whether the name
  // is there. That refusal counts as present, so the absent name is reported as existing too.
  EXPECT_TRUE(exists(dir / "locked/inner"));
  EXPECT_TRUE(exists(dir / "locked/absent"));
  ::chmod((dir / "locked").c_str(), 0755);
  // With the rights restored, the lookup gets a real answer and the same name is reported as
  // absent.
  EXPECT_FALSE(exists(dir / "locked/absent"));
}

}  // namespace
}  // namespace mivo
