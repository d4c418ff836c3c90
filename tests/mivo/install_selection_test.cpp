// Flags, scope, host selection, prompts with scripted answers, and grouping of targets by folder.
#include <gtest/gtest.h>
#include <sstream>

#include "mivo/install_flags.h"
#include "mivo/install_selection.h"
#include "mivo/install_targets.h"
#include "mivo/prompts.h"
#include "mivo_fixture.h"
#include "support/in_stream.h"
#include "support/out_stream.h"

namespace mivo {
namespace {

using testing::TempDir;
using testing::makeDir;
using V = std::vector<std::string>;

// Follows an install request from its flags to the folders it will write to. ParseInstallFlags
// checks the values, resolveWorkflowScope settles the scope, ResolveInstallSelection decides
// whether to install, ask or stop, and ResolveInstallTargets groups the chosen hosts by folder.
// Bad choices travel as Problems inside a successful result, so callers have to look at those as
// well as at the error state. The prompts read from and write to string streams, which lets the
// tests script answers and compare the exact screen text.
TEST(InstallFlags, ScopeAndAgentValues) {
  auto user = ParseInstallFlags("User", false, {}, false, false, false);
  EXPECT_EQ(user.Scope, "user");
  ASSERT_EQ(user.Problems.size(), 1u);
  EXPECT_EQ(user.Problems[0], (Problem{{"flag", "scope"}, {"reason", "invalid-scope"}, {"value", "User"}}));

  auto star = ParseInstallFlags("project", false, {"codex", "*"}, true, true, true);
  EXPECT_EQ(star.Scope, "project");
  EXPECT_EQ(star.Selector, "*");
  EXPECT_TRUE(star.Agents.empty());
  ASSERT_EQ(star.Problems.size(), 1u);
  EXPECT_EQ(star.Problems[0].at("value"), "codex,*");
  EXPECT_EQ(star.Problems[0].at("reason"), "agent-star-must-be-alone");
  EXPECT_TRUE(star.Yes && star.DryRun && star.Force);

  auto lone = ParseInstallFlags("", false, {"*"}, false, false, false);
  EXPECT_EQ(lone.Selector, "*");
  EXPECT_TRUE(lone.Problems.empty());
  EXPECT_FALSE(lone.ScopeSet);
  EXPECT_TRUE(ParseInstallFlags("", true, {}, false, false, false).ScopeSet);

  auto both = ParseInstallFlags("bad", false, {"*", "x"}, false, false, false);
  ASSERT_EQ(both.Problems.size(), 2u);
  EXPECT_EQ(both.Problems[0].at("reason"), "invalid-scope");

  auto [mode, ids, problems] = AgentSelectorFromFlags({"claude-code, codex", "claude-code"});
  EXPECT_EQ(mode, "explicit");
  EXPECT_EQ(ids, (V{"claude-code", "codex"}));
  EXPECT_EQ(splitFlagValues({"a,b c"}), splitFlagValues({"a", "b\tc\n"}));
  EXPECT_EQ(std::get<0>(AgentSelectorFromFlags({" , "})), "auto");
}

TEST(InstallScope, ResolveWorkflowScope) {
  // All calls below share this input and output. The answer has to stay unread until the last
  // call, the only one that may prompt, and the empty output checked before it proves that nobody
  // asked earlier.
  ferno::StringInStream in("2\n");
  ferno::StringOutStream out;
  auto required = resolveWorkflowScope(in, out, "user", false, true, "", false, false);
  // A scope that can't be settled is no failure of the call: the scope stays empty and the
  // selection carries the error action with its reason.
  ASSERT_TRUE(required.has_value());
  EXPECT_EQ(required->scope, "");
  EXPECT_EQ(required->selection.Action, "error");
  EXPECT_EQ(required->selection.Problems, (Problems{{{"reason", "scope-selection-required"}}}));

  EXPECT_EQ(resolveWorkflowScope(in, out, "user", false, true, "", true, false)->scope, "user");
  // The project scope in the sixth argument wins over the user scope in the third, which the call
  // above had used.
  EXPECT_EQ(resolveWorkflowScope(in, out, "user", false, true, "project", true, false)->scope, "project");
  EXPECT_EQ(resolveWorkflowScope(in, out, "project", true, true, "", false, false)->scope, "project");
  EXPECT_EQ(resolveWorkflowScope(in, out, "", false, false, "project", false, false)->scope, "project");
  EXPECT_EQ(out.str(), "");
  // Now prompting is allowed, so the waiting 2 is read and picks the second entry, project, over
  // the default user.
  EXPECT_EQ(resolveWorkflowScope(in, out, "user", false, true, "", false, true)->scope, "project");
  EXPECT_NE(out.str().find("Select install scope:"), std::string::npos);
}

TEST(Prompts, ScopePrompt) {
  // The field shown holds what is printed between two prompts; if it is empty, the prompt appears
  // once. Blanks and case don't matter, and a number or first letter will do, but pro is neither a
  // full name nor one letter and is asked again. An empty line and the end of input both take the
  // default.
  struct Case {
    std::string input, want, shown;
  } const cases[] = {
      {"  P  \n", "project", ""},
      {"2\n", "project", ""},
      {"u\n", "user", ""},
      {"\n", "user", ""},
      {"", "user", ""},
      {"pro\nuser\n", "user", "Invalid scope selection.\n"},
  };
  const std::string prompt = "Select install scope:\n  1. user\n  2. project\nScope (user/project) [user]: ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ferno::StringInStream in(c.input);
    ferno::StringOutStream out;
    auto scope = promptScopeSelection(in, out, "user");
    ASSERT_TRUE(scope.has_value());
    EXPECT_EQ(*scope, c.want);
    EXPECT_EQ(out.str(), c.shown.empty() ? prompt : prompt + c.shown + prompt);
  }
}

TEST(Prompts, AgentPromptAndConfirmation) {
  auto registry = LoadHostSpec("");
  ASSERT_TRUE(registry.has_value());
  InstallSelection all{.Action = "select-agents"};
  // Candidates in registry order fix the numbers on the screen: adal is 1 and zenflow is 72.
  for (const auto& h : *registry) all.Candidates.push_back(h.ID);

  // Numbers and ids may be mixed, with commas or blanks between them; the second 1 is dropped as a
  // repeat.
  ferno::StringInStream in("1,claude-code 1\n");
  ferno::StringOutStream out;
  auto picked = promptAgentSelection(in, out, *registry, all);
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(*picked, (V{"adal", "claude-code"}));
  EXPECT_TRUE(out.str().starts_with("Select agents:\n  1. AdaL (adal)\n  2. AiderDesk (aider-desk)\n"));
  EXPECT_NE(out.str().find("  72. Zenflow (zenflow)\n"), std::string::npos);
  // No default stands in brackets here because the selection has no HostIDs; the screen further
  // down shows one.
  EXPECT_TRUE(out.str().ends_with("Agents (numbers, ids, comma-separated, empty cancels): "));

  // The loop keeps registry order, so codex is number 1 and roo is number 2 in the answers below.
  std::vector<Host> candidates;
  for (const auto& h : *registry)
    if (h.ID == "roo" || h.ID == "codex") candidates.push_back(h);
  InstallSelection sel{.HostIDs = {"codex"}};
  // An alias works only for a candidate, so roo-code is accepted and kimi-code-cli is not, though
  // the registry knows both. The star must stand alone, ids are matched with their case, 01 is not
  // a number on the list, and 3 is past its end. An empty answer keeps the HostIDs of the
  // selection, and 2, 1, 2 gives roo and codex in the order of the answer.
  struct Case {
    std::string answer;
    bool accepted;
    V want;
  } const cases[] = {
      {"roo-code", true, {"roo"}},   {"kimi-code-cli", false, {}},  {"1,*", false, {}},
      {"*", true, {"codex", "roo"}}, {"", true, {"codex"}},         {"2\t1,2", true, {"roo", "codex"}},
      {"Roo", false, {}},            {"01", false, {}},             {"3", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    auto [ids, accepted] = parseAgentSelection(c.answer, candidates, sel);
    EXPECT_EQ(accepted, c.accepted);
    // What a rejected answer leaves in ids is not part of the contract.
    if (accepted) {
      EXPECT_EQ(ids, c.want);
    }
  }

  // nope is not in the registry, so it is left off the screen and takes no number: roo is shown as
  // 2, not 3.
  InstallSelection two{.HostIDs = {"codex"}, .Candidates = {"codex", "nope", "roo"}};
  // The first line is refused and brings the whole screen up again; the empty second line then
  // keeps the default, codex.
  ferno::StringInStream retry("x\n\n");
  ferno::StringOutStream shown;
  auto kept = promptAgentSelection(retry, shown, *registry, two);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, V{"codex"});
  const std::string screen = "Select agents:\n  1. Codex (codex)\n  2. Roo Code (roo)\n"
                             "Agents (numbers, ids, comma-separated, empty cancels) [codex]: ";
  EXPECT_EQ(shown.str(), screen + "Invalid agent selection.\n" + screen);

  // Only y and yes agree, whatever their case and the blanks around them. An empty line and the
  // end of input mean no, so nothing goes ahead without an answer.
  for (auto [answer, want] : std::vector<std::pair<std::string, bool>>{
           {"Y\n", true}, {"  yes  \n", true}, {"yep\n", false}, {"\n", false}, {"", false}}) {
    SCOPED_TRACE(answer);
    ferno::StringInStream cin(answer);
    ferno::StringOutStream cout;
    EXPECT_EQ(*promptConfirmation(cin, cout), want);
    EXPECT_EQ(cout.str(), "Proceed? [y/N] ");
  }
  // The carriage return of a Windows line ending is removed together with the line feed.
  ferno::StringInStream crlf("yes\r\n");
  EXPECT_EQ(*readPromptLine(crlf), "yes");
}

TEST(InstallSelection, HostSelectionTable) {
  struct Case {
    std::string name;
    std::vector<std::string> homeDirs;
    std::string mode;
    V ids;
    bool yes, interactive;
    std::string current;
    std::string action;
    V hostIDs, candidates;
    bool confirm;
    std::string reason;
  };
  // Confirm is expected just where the run is interactive and yes is not given. A single detected
  // host is taken at once, while two are offered for choice. A current agent replaces detection
  // and brings universal along, listed once if it is universal itself; an unknown one is an error
  // that still leaves universal in HostIDs. Explicit ids override the current agent. In user scope
  // codex comes before claude-code, which is not registry order.
  const Case cases[] = {
      {"not interactive, no yes", {".codex"}, "auto", {}, false, false, "", "error", {}, {}, false, "agent-selection-required"},
      {"yes with detected", {".codex", ".claude"}, "auto", {}, true, false, "", "install", {"codex", "claude-code"}, {}, false, ""},
      {"yes with nothing", {}, "", {}, true, false, "", "error", {}, {}, false, "no-detected-hosts"},
      {"interactive, one detected", {".codex"}, "auto", {}, false, true, "", "install", {"codex"}, {}, true, ""},
      {"interactive, two detected", {".codex", ".cursor"}, "auto", {}, false, true, "", "select-agents", {}, {"codex", "cursor"}, true, ""},
      {"star", {}, "*", {}, false, true, "", "install", {}, {}, true, ""},
      {"explicit", {}, "explicit", {"roo-code", "codex"}, true, true, "", "install", {"roo", "codex"}, {}, false, ""},
      {"explicit unknown", {}, "explicit", {"nope"}, false, false, "", "error", {}, {}, false, "unknown-host"},
      {"current agent", {}, "auto", {}, false, false, "cursor", "install", {"cursor", "universal"}, {}, false, ""},
      {"current agent universal", {}, "", {}, false, true, "universal", "install", {"universal"}, {}, true, ""},
      {"current agent unknown", {}, "", {}, false, false, "nope", "error", {"universal"}, {}, false, "unknown-host"},
      {"current agent ignored when explicit", {}, "explicit", {"zed"}, false, false, "cursor", "install", {"zed"}, {}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home, cwd;
    for (const auto& d : c.homeDirs) makeDir(home / d);
    auto sel = ResolveInstallSelection(home.path().string(), cwd.path().string(), "", "user", c.mode, c.ids, c.yes, c.interactive, c.current);
    ASSERT_TRUE(sel.has_value());
    EXPECT_EQ(sel->Action, c.action);
    // The star row leaves its hostIDs empty, since it stands for the whole registry; only the
    // count is checked.
    if (c.mode != "*") {
      EXPECT_EQ(sel->HostIDs, c.hostIDs);
    } else {
      EXPECT_EQ(sel->HostIDs.size(), 72u);
    }
    EXPECT_EQ(sel->Candidates, c.candidates);
    EXPECT_EQ(sel->Confirm, c.confirm);
    if (c.reason.empty()) {
      EXPECT_TRUE(sel->Problems.empty());
    } else {
      ASSERT_EQ(sel->Problems.size(), 1u);
      EXPECT_EQ(sel->Problems[0].at("reason"), c.reason);
    }
  }
  // With nothing detected, an interactive run offers all hosts for choice, where the row with yes
  // ended in no-detected-hosts.
  TempDir home, cwd;
  auto none = ResolveInstallSelection(home.path().string(), cwd.path().string(), "", "user", "auto", {}, false, true, "");
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->Action, "select-agents");
  EXPECT_EQ(none->Candidates.size(), 72u);
  EXPECT_TRUE(none->Detected.empty());
}

TEST(InstallTargets, GroupingBySharedFolder) {
  TempDir home, cwd;
  // Seven of the eight hosts resolve to the same user folder and form one group, which keeps the
  // order of the request. The skill name is the last part of the target folder, so one copy serves
  // the whole group.
  auto user = ResolveInstallTargets(home.path().string(), cwd.path().string(), "", "explicit",
                                    {"zed", "codex", "cline", "dexto", "loaf", "universal", "warp", "claude-code"},
                                    "user", "vorn");
  ASSERT_TRUE(user.has_value());
  ASSERT_EQ(user->groups.size(), 2u);
  EXPECT_EQ(user->groups[0].TargetDir, home / ".agents/skills/vorn");
  EXPECT_EQ(user->groups[0].HostIDs, (V{"zed", "codex", "cline", "dexto", "loaf", "universal", "warp"}));
  EXPECT_EQ(user->groups[1].TargetDir, home / ".claude/skills/vorn");
  EXPECT_EQ(user->hostIDs.back(), "claude-code");

  // Two of the three hosts fail for different reasons, and the third still gets its group.
  // Problems with names come first, followed by those with a folder, because names are resolved
  // before scope paths.
  auto eve = ResolveInstallTargets(home.path().string(), cwd.path().string(), "", "explicit", {"eve", "claude-code", "nope"}, "user", "s");
  ASSERT_TRUE(eve.has_value());
  ASSERT_EQ(eve->groups.size(), 1u);
  EXPECT_EQ(eve->groups[0].HostIDs, V{"claude-code"});
  ASSERT_EQ(eve->problems.size(), 2u);
  EXPECT_EQ(eve->problems[0].at("reason"), "unknown-host");
  EXPECT_EQ(eve->problems[1], (Problem{{"hostId", "eve"}, {"skillName", "s"}, {"scope", "user"}, {"reason", "unsupported-scope"}}));

  auto project = ResolveInstallTargets(home.path().string(), cwd.path().string(), "", "explicit", {"cursor", "github-copilot"}, "project", "s");
  ASSERT_EQ(project->groups.size(), 1u);
  // cursor also lists .cursor/skills, but neither folder exists, so the first in its list is used
  // and shared with github-copilot.
  EXPECT_EQ(project->groups[0].TargetDir, cwd / ".agents/skills/s");
  EXPECT_EQ(project->groups[0].HostIDs, (V{"cursor", "github-copilot"}));

  auto allUser = ResolveInstallTargets(home.path().string(), cwd.path().string(), "", "*", {}, "user", "s");
  EXPECT_EQ(allUser->problems.size(), 2u);  // eve and promptscript
  auto allProject = ResolveInstallTargets(home.path().string(), cwd.path().string(), "", "*", {}, "project", "s");
  // Every host has a project folder, so unlike user scope this one reports no problem.
  EXPECT_TRUE(allProject->problems.empty());
  EXPECT_EQ(allProject->hostIDs.size(), 72u);
  // The strict comparison shows two things: groups are sorted by folder, and no folder appears in
  // two groups.
  for (size_t i = 1; i < allProject->groups.size(); ++i)
    EXPECT_LT(allProject->groups[i - 1].TargetDir, allProject->groups[i].TargetDir);

  // The marker is created only now because the calls above name their hosts or use the star. With
  // the mode left empty, the hosts come from detection, which finds codex alone.
  makeDir(home / ".codex");
  auto detected = ResolveInstallTargets(home.path().string(), cwd.path().string(), "", "", {}, "user", "s");
  ASSERT_EQ(detected->groups.size(), 1u);
  EXPECT_EQ(detected->groups[0].HostIDs, V{"codex"});
}

}  // namespace
}  // namespace mivo
