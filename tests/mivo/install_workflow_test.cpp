// The install workflow over temporary homes: fresh install, idempotence, dry run, conflicts, force,
// replacement through staging and backup, links never followed, prompts and outcome errors.
#include <gtest/gtest.h>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "mivo/file_io.h"
#include "mivo/install_files.h"
#include "mivo/install_workflow.h"
#include "mivo/metadata.h"
#include "mivo/skill_validation.h"
#include "mivo_fixture.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace mivo {
namespace {

using testing::TempDir;
using testing::demoBundle;
using testing::listTree;
using testing::makeDir;
using testing::present;
using testing::readText;
using testing::writeText;
using V = std::vector<std::string>;

// Drives RunBundledSkillInstall against real temporary folders and checks three things together:
// the outcome error, the printed text and the tree left on disk. The usual path is options(), then
// run(), which attaches in-memory streams and hands back an Attempt, then target() to look at the
// files. Both options() and target() read the shared homeDir, so a test that walks through a table
// of cases points homeDir at the case's own folder before it calls either. The tests of failed
// writes, recovery, naming and reports also call the lower-level functions directly, because they
// need injected steps, a held lock or a fixed time.
struct Attempt {
  ferno::Result<InstallWorkflowResult> result;
  std::string out;
  // The outcome's error up to its first line break (the lines after it name what is at fault).
  std::string error() const {
    // The prefix separates a run that gave no result from a finished run whose outcome is an
    // error. A successful or cancelled run gives "", which lets tests compare against the empty
    // string.
    if (!result) return "failed: " + result.error().text();
    auto e = InstallWorkflowError(*result);
    // When the text has no line break, find gives npos and substr returns the whole text, so
    // one-line errors come through complete.
    return e ? e->text().substr(0, e->text().find('\n')) : "";
  }
  // The first line of the output.
  std::string firstLine() const { return out.substr(0, out.find('\n') + 1); }
};

class InstallWorkflow : public ::testing::Test {
 protected:
  TempDir home, cwd;
  // Declared after home because members are initialized in declaration order and this one reads
  // home.path(). It is a plain string so that a test can switch to another home folder halfway.
  std::string homeDir = home.path().string();

  // The agent list chooses the selector: {} becomes "auto", {"*"} becomes "*", and a list such as
  // {"codex"} becomes "explicit", the one case that fills Agents. Scope is preset to user and
  // prompts are skipped by default, so a test changes just the field it is about.
  SkillInstallOptions options(V agents, bool yes = true) {
    SkillInstallOptions o;
    o.Home = homeDir;
    o.CWD = cwd.path().string();
    o.AppID = "vorn";
    o.Bundle = demoBundle();
    o.Scope = "user";
    o.ScopeSet = true;
    o.PromptScope = true;
    o.Selector = agents.empty() ? "auto" : (agents == V{"*"} ? "*" : "explicit");
    if (o.Selector == "explicit") o.Agents = agents;
    o.Yes = yes;
    return o;
  }

  // Takes the options by value because In and Out are set to streams local to this call. The
  // caller's copy never holds those pointers and can be reused for another run.
  Attempt run(SkillInstallOptions o, const std::string& answers = "") {
    ferno::StringInStream in(answers);
    ferno::StringOutStream out;
    o.In = &in;
    o.Out = &out;
    auto r = RunBundledSkillInstall(o);
    return {std::move(r), out.str()};
  }

  // Builds on homeDir rather than home, so inside a table-driven test it follows the current
  // case's folder.
  std::string target(const std::string& rel = ".agents/skills/demo") { return homeDir + "/" + rel; }
};

TEST_F(InstallWorkflow, FreshInstallThenNothingToDo) {
  Attempt first = run(options({"codex"}));
  EXPECT_EQ(first.error(), "");
  EXPECT_EQ(first.out, "  - demo -> " + target() + " (codex)\n");
  EXPECT_EQ(listTree(target()), (V{".mivo.json", "SKILL.md", "references", "references/a.md"}));
  // The modes are compared exactly: the skill file is read-only even for its owner, while the
  // metadata file and the folders stay writable for the owner.
  EXPECT_EQ(testing::modeOf(target() + "/SKILL.md"), 0444u);
  EXPECT_EQ(testing::modeOf(target() + "/.mivo.json"), 0644u);
  EXPECT_EQ(testing::modeOf(target() + "/references"), 0755u);
  auto files = resolveSkillBundle(demoBundle());
  // The whole file is compared as text, which fixes key order, indentation and the final line
  // break. The hash is computed again from the resolved bundle instead of being written out, so it
  // follows changes to the demo content.
  EXPECT_EQ(readText(target() + "/.mivo.json"),
            "{\n  \"schemaVersion\": 1,\n  \"appId\": \"vorn\",\n  \"skillName\": \"demo\",\n  \"source\": \"bundled\",\n"
            "  \"hash\": \"" + *contentHash(files->files) + "\"\n}\n");
  ASSERT_TRUE(first.result.has_value());
  EXPECT_EQ(first.result->Applied.Install.size(), 1u);
  EXPECT_EQ(first.result->Applied.Install[0].HostID, "codex");

  // Same options, same home: the target now counts as unchanged. Since the plan prints targets to
  // be written, the output is empty rather than a line saying that nothing was done.
  Attempt second = run(options({"codex"}));
  EXPECT_EQ(second.error(), "");
  EXPECT_EQ(second.out, "");
  ASSERT_EQ(second.result->Applied.Unchanged.size(), 1u);
  EXPECT_EQ(second.result->Applied.Unchanged[0].Reason, "unchanged");
}

TEST_F(InstallWorkflow, DryRunPrintsThePlanAndWritesNothing) {
  auto o = options({"codex", "claude-code"});
  o.DryRun = true;
  Attempt dry = run(o);
  EXPECT_EQ(dry.error(), "");
  EXPECT_EQ(dry.out, "  - demo -> " + target() + " (codex)\n  - demo -> " + target(".claude/skills/demo") +
                         " (claude-code)\n");
  // An empty tree also rules out parent folders such as .agents, which a real run would have made.
  EXPECT_EQ(listTree(home.path().string()), V{});
}

TEST_F(InstallWorkflow, OnlyMissingTargetsAreListedAndWritten) {
  // The first run puts codex in place, so the second plan has one line, for claude-code, although
  // both agents were asked for.
  run(options({"codex"}));
  Attempt both = run(options({"codex", "claude-code"}));
  EXPECT_EQ(both.error(), "");
  EXPECT_EQ(both.out, "  - demo -> " + target(".claude/skills/demo") + " (claude-code)\n");
  EXPECT_TRUE(present(target(".claude/skills/demo/SKILL.md")));
}

TEST_F(InstallWorkflow, NewContentUpdatesAManagedFolder) {
  run(options({"codex"}));
  // A file that the bundle does not contain shows that an update replaces the folder as a whole.
  // If new files were merged into the old folder, stale.md would survive.
  writeText(target() + "/stale.md", "old");
  auto o = options({"codex"});
  o.Bundle = demoBundle("demo", "changed");
  Attempt update = run(o);
  EXPECT_EQ(update.error(), "");
  EXPECT_EQ(update.out, "  - demo -> " + target() + " (codex)\n");
  EXPECT_EQ(readText(target() + "/references/a.md"), "changed");
  EXPECT_FALSE(present(target() + "/stale.md"));
  // Lists the parent folder, not the target, so a staging or backup folder left beside demo would
  // show up and fail the test.
  EXPECT_EQ(listTree(home / ".agents/skills"), (V{"demo", "demo/.mivo.json", "demo/SKILL.md", "demo/references",
                                                  "demo/references/a.md"}));
}

TEST_F(InstallWorkflow, ConflictsBlockEveryTargetUntilForced) {
  struct Case {
    // An empty metadata string means that no metadata file is written, which is the plain
    // hand-made folder. Broken JSON is expected to give the same reason as no file, while a
    // readable file with another appId gives its own.
    std::string name, metadata, reason;
    bool pipe = false;  // the metadata name is a pipe with no writer
  } const cases[] = {
      {"made by hand", "", "unmanaged"},
      {"another owner", R"({"appId":"other","hash":"sha256:x"})", "owner-mismatch"},
      {"unreadable metadata", "{not json", "unmanaged"},
      {"metadata is a pipe", "", "unmanaged", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseHome;
    homeDir = caseHome.path().string();
    writeText(target() + "/mine.md", "keep");
    if (!c.metadata.empty()) writeText(target() + "/.mivo.json", c.metadata);
    if (c.pipe) {
      // Opening a pipe for reading normally blocks until a writer appears. This case therefore
      // also checks that planning comes to an end, besides the reason it gives.
      ASSERT_EQ(::mkfifo((target() + "/.mivo.json").c_str(), 0644), 0);
    }
    // Just the codex target is in conflict, but claude-code is requested too. The checks below
    // expect an empty Install list and no .claude folder: one conflict holds back the targets that
    // would have been fine.
    Attempt blocked = run(options({"codex", "claude-code"}));
    EXPECT_EQ(blocked.error(), "Installation has conflicts.");
    EXPECT_EQ(blocked.out, "");
    ASSERT_EQ(blocked.result->Applied.Conflicts.size(), 1u);
    EXPECT_EQ(blocked.result->Applied.Conflicts[0].Reason, c.reason);
    EXPECT_TRUE(blocked.result->Applied.Install.empty());
    EXPECT_FALSE(present(target(".claude")));
    EXPECT_EQ(readText(target() + "/mine.md"), "keep");

    auto forced = options({"codex", "claude-code"});
    forced.Force = true;
    Attempt replaced = run(forced);
    EXPECT_EQ(replaced.error(), "");
    // Force replaces the folder rather than adding to it, so the user's own file is gone
    // afterwards.
    EXPECT_FALSE(present(target() + "/mine.md"));
    EXPECT_TRUE(present(target() + "/SKILL.md"));
    EXPECT_TRUE(present(target(".claude/skills/demo/SKILL.md")));
  }
}

TEST_F(InstallWorkflow, SymlinkedTargetIsNeverFollowed) {
  TempDir elsewhere;
  writeText(elsewhere / "precious.md", "keep");
  // The linked folder carries metadata with the same appId as the run. If the link were followed,
  // the target would look like this app's own folder and be updated; the reason "unmanaged" below
  // shows that the link itself is judged.
  writeText(elsewhere / ".mivo.json", R"({"appId":"vorn","hash":"sha256:old"})");
  makeDir(home / ".agents/skills");
  ASSERT_EQ(::symlink(elsewhere.path().string().c_str(), target().c_str()), 0);

  Attempt blocked = run(options({"codex"}));
  EXPECT_EQ(blocked.error(), "Installation has conflicts.");
  EXPECT_EQ(blocked.result->Applied.Conflicts[0].Reason, "unmanaged");

  auto forced = options({"codex"});
  forced.Force = true;
  Attempt replaced = run(forced);
  EXPECT_EQ(replaced.error(), "");
  EXPECT_FALSE(present(target() + "/precious.md"));
  // Force may replace the link but not what it points to: the outside folder keeps exactly its two
  // files, and the target becomes a real folder.
  EXPECT_EQ(listTree(elsewhere.path().string()), (V{".mivo.json", "precious.md"}));
  EXPECT_EQ(readText(elsewhere / "precious.md"), "keep");
  EXPECT_FALSE(isSymlink(target()));
  EXPECT_TRUE(present(target() + "/SKILL.md"));
}

// A target is judged where it really lies: its parent folders are resolved, and one that ends up
// outside the scope's root (home folder or project folder) is a conflict that --force cannot lift.
TEST_F(InstallWorkflow, TargetsOutsideTheScopeRootAreNeverWritten) {
  struct Case {
    const char* name;
    Scope scope;
    // Prepares the home and project folders and a folder outside both; gives the host's folder
    // entry for a one-host registry.
    std::function<std::string(const std::string& home, const std::string& project, const std::string& outside)> make;
    std::string realTarget;  // relative to the outside folder; "" when it is the project folder itself
  } const cases[] = {
      {"project skills folder links outside", kScopeProject,
       [](const std::string&, const std::string& project, const std::string& outside) {
         makeDir(project + "/.agents");
         makeDir(outside + "/skills");
         // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
         // be used in a function that returns a string.
         EXPECT_EQ(::symlink((outside + "/skills").c_str(), (project + "/.agents/skills").c_str()), 0);
         return std::string(".agents/skills");
       },
       "skills/demo"},
      {"home agents folder links outside", kScopeUser,
       [](const std::string& home, const std::string&, const std::string& outside) {
         makeDir(outside + "/agents/skills");
         EXPECT_EQ(::symlink((outside + "/agents").c_str(), (home + "/.agents").c_str()), 0);
         return std::string("~/.agents/skills");
       },
       "agents/skills/demo"},
      {"registry path climbs out", kScopeProject,
       [](const std::string&, const std::string&, const std::string&) { return std::string("../../outside/skills"); },
       "skills/demo"},
      {"target is the project folder itself", kScopeProject,
       [](const std::string&, const std::string& project, const std::string&) {
         // The link text ".." is resolved from the folder that holds the link. With the project at
         // work/demo, up leads to work, so up/demo is work/demo again: installing there would
         // replace the project folder itself.
         EXPECT_EQ(::symlink("..", (project + "/up").c_str()), 0);
         return std::string("up");
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root, caseHome;
    // The shape of this path matters to the cases. The last part has the same name as the skill,
    // which makes up/demo come back to the project, and the depth of two lets ../../outside/skills
    // reach the outside folder next to work.
    const std::string project = root / "work/demo", outside = root / "outside";
    makeDir(project);
    makeDir(outside);
    homeDir = caseHome.path().string();
    const std::string folder = c.make(homeDir, project, outside);
    // Worked out after make, so that the links are in place, and with weakly_canonical because the
    // last parts may not exist yet. The result is compared with RealPath as text, so links in the
    // temporary folder's own path have to be resolved as well.
    const std::string real =
        std::filesystem::weakly_canonical(c.realTarget.empty() ? project : outside + "/" + c.realTarget).string();
    // Someone's files where the skill would go.
    writeText(real + "/theirs.md", "keep");
    // The folder goes into both lists and the case's scope decides which one counts. It is pasted
    // in without JSON escaping, so a case must not use quotes or backslashes in it.
    writeText(root / "hosts.json",
              R"({"hosts":[{"id":"h","projectSkillsDirs":[")" + folder + R"("],"userSkillsDirs":[")" + folder + R"("]}]})");
    // Both rounds expect the same outcome. This is what sets outside-scope apart from the
    // conflicts that force overrides.
    for (bool force : {false, true}) {
      SCOPED_TRACE(force ? "forced" : "not forced");
      auto o = options({"h"});
      o.HostsFile = root / "hosts.json";
      o.CWD = project;
      o.Scope = c.scope;
      o.Force = force;
      Attempt a = run(o);
      EXPECT_EQ(a.error(), "Installation has conflicts.");
      EXPECT_EQ(a.out, "");
      ASSERT_TRUE(a.result.has_value());
      ASSERT_EQ(a.result->Applied.Conflicts.size(), 1u);
      EXPECT_EQ(a.result->Applied.Conflicts[0].Reason, "outside-scope");
      EXPECT_EQ(a.result->Applied.Conflicts[0].RealPath, real);
      const std::string text = InstallWorkflowError(*a.result)->text();
      EXPECT_NE(text.find(real), std::string::npos) << text;
      // The message must name the real path but not suggest --force, since that flag would not
      // change the result here.
      EXPECT_EQ(text.find("Rerun with --force"), std::string::npos) << text;
      EXPECT_FALSE(present(real + "/SKILL.md"));
      EXPECT_EQ(readText(real + "/theirs.md"), "keep");
    }
  }

  // A link that stays inside the project is followed as before.
  TempDir project;
  makeDir(project / "shared/skills");
  makeDir(project / ".agents");
  // The relative link is resolved from .agents, so it leads to shared/skills in the same project.
  // The rule is about where the target ends up, not about links among its parents.
  ASSERT_EQ(::symlink("../shared/skills", (project / ".agents/skills").c_str()), 0);
  auto o = options({"codex"});
  o.CWD = project.path().string();
  o.Scope = kScopeProject;
  EXPECT_EQ(run(o).error(), "");
  EXPECT_TRUE(present(project / "shared/skills/demo/SKILL.md"));
}

// A write that fails at any step leaves the target as it was (absent, or the previous folder) and
// nothing beside it.
TEST_F(InstallWorkflow, AFailedWriteLeavesThePreviousStateAndNoStaging) {
  const ferno::Status noSpace = ferno::fail("write x: No space left on device");
  auto failingRename = [&](int failAt) {
    // The counter is shared through a pointer because a std::function can be copied, and the
    // copies must count together. A new counter is made per call of failingRename, so the cases do
    // not affect each other.
    auto calls = std::make_shared<int>(0);
    return RenameFunc([=](const std::string& from, const std::string& to) -> ferno::Status {
      // Counting starts at 1, and the test is for equality, so later calls go through. With failAt
      // 2, the first rename works, the second fails, and a third that puts the previous folder
      // back can still succeed.
      if (++*calls == failAt) return noSpace;
      return renamePath(from, to);
    });
  };
  // A false value, unlike an error, says that no swap took place and leads to the route with two
  // renames. The "swap fails" case returns an error instead.
  auto noExchange = [](const std::string&, const std::string&) -> ferno::Result<bool> { return false; };
  struct Case {
    const char* name;
    bool update;  // a previous folder is there
    // Steps that a case does not name keep the defaults of InstallSteps, so a single operation
    // fails while the others do real work.
    InstallSteps steps;
  } const cases[] = {
      {"fresh: disk full while copying", false, {.copy = [&](const BundleFiles&, const std::string&) { return noSpace; }}},
      {"fresh: rename into place fails", false, {.rename = failingRename(1)}},
      {"update: disk full while copying", true, {.copy = [&](const BundleFiles&, const std::string&) { return noSpace; }}},
      {"update: swap fails", true,
       {.exchange = [&](const std::string&, const std::string&) -> ferno::Result<bool> { return ferno::fail(noSpace.error()); }}},
      {"update without swap: first rename fails", true, {.exchange = noExchange, .rename = failingRename(1)}},
      {"update without swap: second rename fails", true, {.exchange = noExchange, .rename = failingRename(2)}},
  };
  auto files = resolveSkillBundle(demoBundle("demo", "new"));
  // The made-up hash differs from a real content hash, and the bundle text is "new" instead of
  // "reference". Either one showing up in the target after a failure would reveal a partial
  // update.
  const ManagedContent content{.appID = "vorn", .skillName = "demo", .hash = "h"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseHome;
    homeDir = caseHome.path().string();
    makeDir(home / "x");
    std::string before;
    if (c.update) {
      ASSERT_EQ(run(options({"codex"})).error(), "");
      before = readText(target() + "/.mivo.json");
    }
    // Calls the two writers directly so that the case's steps can be passed in. The update cases
    // first make a normal install, which gives the replacement something to preserve.
    auto status = c.update ? replaceManagedSkill(files->files, target(), content, c.steps)
                           : copyManagedSkill(files->files, target(), content, c.steps);
    ASSERT_FALSE(status.has_value());
    EXPECT_NE(status.error().text().find("No space left"), std::string::npos) << status.error().text();
    if (c.update) {
      EXPECT_EQ(readText(target() + "/.mivo.json"), before);
      EXPECT_EQ(readText(target() + "/references/a.md"), "reference");
      EXPECT_EQ(listTree(homeDir + "/.agents/skills"),
                (V{"demo", "demo/.mivo.json", "demo/SKILL.md", "demo/references", "demo/references/a.md"}));
    } else {
      EXPECT_EQ(listTree(homeDir + "/.agents/skills"), V{});
    }
  }
}

// What a killed run leaves beside the target is put right by the next run before it plans.
TEST_F(InstallWorkflow, TheNextRunRecoversWhatAKilledRunLeft) {
  // Leftovers carry the target's name, this mark with 14 digits of time and 9 of fraction, and
  // "-backup" when they hold the previous folder. Recovery goes by these names, so the cases must
  // spell them exactly.
  const std::string stamp = ".mivo-20270102203000.123456789";
  // The names in the skills folder, sorted.
  auto skillsFolder = [&] {
    V names;
    for (const auto& e : std::filesystem::directory_iterator(homeDir + "/.agents/skills")) names.push_back(e.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  };
  auto copyOf = [&](const std::string& from, const std::string& to) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  };
  struct Case {
    const char* name;
    // Turns a whole installed target into what the killed run left.
    std::function<void(const std::string& target)> leave;
    V unrelated;  // names beside the target that are not this target's leftovers and must stay
  } const cases[] = {
      {"killed between the two renames",
       [&](const std::string& t) {
         // Here the target is missing and the backup is the one complete copy. Recovery has to
         // move it back and drop the partial staging folder; choosing the staged one would leave a
         // skill with just a partial SKILL.md.
         ASSERT_EQ(::rename(t.c_str(), (t + stamp + "-backup").c_str()), 0);
         writeText(t + stamp + "/SKILL.md", "partial");
       },
       {}},
      {"killed after the swap",
       [&](const std::string& t) {
         // After a swap the target is already the new folder and the staging name holds the old
         // one. The extra old.md marks that copy, so it would be noticed if it were put back over
         // the target.
         copyOf(t, t + stamp);
         writeText(t + stamp + "/old.md", "old");
       },
       {}},
      {"killed while staging", [&](const std::string& t) { writeText(t + stamp + "/SKILL.md", "partial"); }, {}},
      {"two interrupted runs",
       [&](const std::string& t) {
         copyOf(t, t + ".mivo-20270101000000.000000000-backup");
         // Two backups compete: the one of 20270101 is marked with old.md, the one of 20270102 is
         // not. The later check that old.md is absent proves that the newer backup was restored.
         writeText(t + ".mivo-20270101000000.000000000-backup/old.md", "older");
         ASSERT_EQ(::rename(t.c_str(), (t + stamp + "-backup").c_str()), 0);
       },
       {}},
      {"other names stay",
       [&](const std::string& t) {
         // Three near misses: a mark without a time, a leftover of another target whose name
         // begins the same way, and an ending other than "-backup". Matching by prefix alone would
         // delete them.
         makeDir(t + ".mivo-notatime");
         makeDir(t + "2.mivo-20270102203000.123456789");
         writeText(t + stamp + "-old/x", "x");
       },
       {"demo.mivo-20270102203000.123456789-old", "demo.mivo-notatime", "demo2.mivo-20270102203000.123456789"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseHome;
    homeDir = caseHome.path().string();
    ASSERT_EQ(run(options({"codex"})).error(), "");
    c.leave(target());

    auto dry = options({"codex"});
    dry.DryRun = true;
    // Taken after the damage and before the dry run, so the comparison shows that recovery is
    // skipped too, not just the install.
    const V left = skillsFolder();
    EXPECT_EQ(run(dry).error(), "");  // a dry run changes nothing
    EXPECT_EQ(skillsFolder(), left);

    Attempt next = run(options({"codex"}));
    EXPECT_EQ(next.error(), "");
    // Empty output depends on recovery running before the plan is made. In the case killed between
    // renames, planning first would find no target and list an install.
    EXPECT_EQ(next.out, "");  // the restored folder already holds this content
    V want = c.unrelated;
    want.push_back("demo");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(skillsFolder(), want);
    EXPECT_EQ(readText(target() + "/references/a.md"), "reference");
    EXPECT_FALSE(present(target() + "/old.md"));
  }
}

// A staging folder that a run still going on holds is not taken for a leftover.
TEST_F(InstallWorkflow, RecoveryLeavesTheFoldersOfARunningInstall) {
  ASSERT_EQ(run(options({"codex"})).error(), "");
  // The name has the exact form of a leftover, so the lock is the one thing that tells recovery to
  // leave the folder alone.
  const std::string busy = target() + ".mivo-20270102203000.123456789";
  makeDir(busy);
  bool heldElsewhere = false;
  FolderLock lock = FolderLock::tryLock(busy, heldElsewhere);
  ASSERT_TRUE(lock.held());
  ASSERT_TRUE(recoverInterrupted(target()).has_value());
  EXPECT_TRUE(present(busy));
  // A second attempt from the same process is refused as well. That lets the test play both the
  // running install and the recovering one without starting another process.
  FolderLock second = FolderLock::tryLock(busy, heldElsewhere);
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(heldElsewhere);
  // Assigning an empty lock releases the held one. The same folder then counts as a leftover, and
  // the next recovery removes it.
  lock = FolderLock();
  ASSERT_TRUE(recoverInterrupted(target()).has_value());
  EXPECT_FALSE(present(busy));
}

TEST_F(InstallWorkflow, StagingNameCarriesLocalTimeWithNanoseconds) {
  auto at = std::chrono::system_clock::time_point(std::chrono::seconds(0)) + std::chrono::nanoseconds(5);
  std::string name = stagingName("/t/demo", at);
  ASSERT_EQ(name.size(), std::string("/t/demo.mivo-19700101000000.000000005").size());
  // The epoch falls on 31 December 1969 or 1 January 1970 depending on the local time zone, so
  // just the century is compared. The fraction does not depend on the zone: 5 nanoseconds must be
  // padded to 000000005.
  EXPECT_TRUE(name.starts_with("/t/demo.mivo-19"));
  EXPECT_TRUE(name.ends_with(".000000005"));
}

TEST_F(InstallWorkflow, ProblemsAndSelectionFailures) {
  // A problem with one agent stops the whole run: codex alone would install, yet nothing is
  // written.
  Attempt eve = run(options({"eve", "codex"}));
  EXPECT_EQ(eve.error(), "Installation failed.");
  EXPECT_EQ(eve.out, "");
  EXPECT_EQ(listTree(home.path().string()), V{});

  Attempt star = run(options({"*"}));
  EXPECT_EQ(star.error(), "Installation failed.");
  EXPECT_EQ(listTree(home.path().string()), V{});

  Attempt unknown = run(options({"nope"}));
  EXPECT_EQ(unknown.error(), "Agent selection failed.");
  EXPECT_EQ(unknown.firstLine(), "mivo: unknown-host\n");

  // The empty list selects "auto", which looks for agents in a home folder that is still empty.
  Attempt none = run(options({}));
  EXPECT_EQ(none.error(), "Agent selection failed.");
  EXPECT_EQ(none.firstLine(), "mivo: no-detected-hosts\n");

  // Without a terminal, a preset scope or the yes option there is no way to settle the scope, so
  // the run ends with a selection problem instead of a prompt.
  auto noScope = options({"codex"}, false);
  noScope.ScopeSet = false;
  Attempt scope = run(noScope);
  EXPECT_EQ(scope.error(), "Agent selection failed.");
  EXPECT_EQ(scope.firstLine(), "mivo: scope-selection-required\n");

  auto invalid = options({"codex"});
  invalid.Bundle = SkillBundle::fromFiles({{"README.md", "x", 0}});
  Attempt missing = run(invalid);
  EXPECT_EQ(missing.error(), "Installation failed.");
  EXPECT_EQ(missing.result->Applied.Problems[0].Reason, "missing-skill-md");
  // A path that climbs out makes the bundle itself invalid, which is a different reason from a
  // well-formed bundle that lacks SKILL.md.
  invalid.Bundle = SkillBundle::fromFiles({{"../x", "x", 0}});
  EXPECT_EQ(run(invalid).result->Applied.Problems[0].Reason, "invalid-skill-bundle");

  auto badRegistry = options({"codex"});
  badRegistry.HostsFile = home / "missing.json";
  // An unreadable registry makes the call fail outright, with no result to inspect. The problems
  // above come back inside a result.
  EXPECT_FALSE(run(badRegistry).result.has_value());
}

TEST_F(InstallWorkflow, InteractiveRunsAskAndCanBeCancelled) {
  auto o = options({"codex"}, false);
  o.StdinTTY = true;
  // Declining is not an error: the error stays empty and Canceled carries the answer. The plan is
  // printed before the question, so the user sees what would be written.
  Attempt no = run(o, "no\n");
  EXPECT_EQ(no.error(), "");
  EXPECT_TRUE(no.result->Canceled);
  EXPECT_EQ(no.out, "  - demo -> " + target() + " (codex)\nProceed? [y/N] ");
  EXPECT_EQ(listTree(home.path().string()), V{});

  auto prompted = options({}, false);
  prompted.StdinTTY = true;
  prompted.ScopeSet = false;
  // These folders are what makes the two agents count as detected and puts them on the list.
  makeDir(home / ".codex");
  makeDir(home / ".claude");
  // Detected hosts are offered in the order of their user folders: ~/.agents/skills, ~/.claude/skills.
  Attempt asked = run(prompted, "1\n1\ny\n");
  EXPECT_EQ(asked.error(), "");
  EXPECT_NE(asked.out.find("Select agents:\n  1. Codex (codex)\n  2. Claude Code (claude-code)\n"), std::string::npos);
  EXPECT_TRUE(present(target() + "/SKILL.md"));
  EXPECT_FALSE(present(target(".claude/skills/demo")));

  Attempt cancel = run(prompted, "\n\n");
  EXPECT_EQ(cancel.error(), "");
  EXPECT_TRUE(cancel.result->Canceled);
}

TEST(InstallReport, ReportErrorsAndOutcomes) {
  auto reports = reportErrors({{{"reason", "unsupported-scope"}, {"hostId", "eve"}, {"scope", "user"}}});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].HostID, "eve");
  EXPECT_EQ(reports[0].Scope, "user");
  // The input has no agent entry, and the field stays empty instead of failing the conversion.
  EXPECT_TRUE(reports[0].Agent.empty());
  InstallWorkflowResult canceled{.Canceled = true};
  canceled.Selection.Problems = {{{"reason", "x"}}};
  // Cancelling takes precedence: even with a selection problem recorded, no error is reported.
  EXPECT_FALSE(InstallWorkflowError(canceled).has_value());
}

}  // namespace
}  // namespace mivo
