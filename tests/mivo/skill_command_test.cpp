// The `skill install` command: flags, streams and the errors it ends with.
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "mivo/command/skill_command.h"
#include "mivo_fixture.h"
#include "support/out_stream.h"

namespace mivo::command {
namespace {

using mivo::testing::TempDir;
using mivo::testing::listTree;
using mivo::testing::makeDir;
using mivo::testing::present;

// Runs the install command through a command-line root named "tool", so flag parsing, stream
// wiring and error passing are tested along with the installer behind them. SkillCommand::run
// builds a new command tree and new streams per call and returns an Outcome with the status and
// the captured output. The home and project folders belong to the fixture, so within one test a
// later command sees what an earlier one installed. Several tests rely on this, either to reach an
// up-to-date state or to show that a series of failures wrote nothing.
struct Outcome {
  ferno::Status status;
  std::string out;
};

class SkillCommand : public ::testing::Test {
 protected:
  TempDir home, cwd;

  Outcome run(std::vector<std::string> args, const std::string& input = "", bool tty = false) {
    Options o;
    o.AppID = "tool";
    o.Bundle = mivo::testing::demoBundle();
    o.Home = home.path().string();
    o.CWD = cwd.path().string();
    // Stands in for a real terminal check: with false, missing choices must end in an error, and
    // with true they are asked for and answered from input.
    o.StdinTTY = tty;
    auto root = ferno::cli::newCommand("tool");
    root->addCommand(NewSkillCommand(o));
    ferno::StringInStream in(input);
    ferno::StringOutStream out, err;
    // Printing of errors is switched off because the tests read the error from the returned
    // status. The error stream is given its own buffer, so it cannot mix with the output that is
    // compared.
    root->setIn(in).setOut(out).setErr(err).setSilenceErrors();
    root->setArgs(std::move(args));
    auto status = root->execute();
    return {status, out.str()};
  }
  static std::string error(const Outcome& o) { return o.status ? "" : o.status.error().text(); }
};

TEST_F(SkillCommand, FlagsReachTheInstaller) {
  Outcome split = run({"skill", "install", "--scope", "user", "--agent", "codex,claude-code", "--yes"});
  EXPECT_EQ(error(split), "");
  // The first command used a comma-separated list, this one repeats the flag. Empty output shows
  // that both forms lead to the same two targets, which the first command already installed.
  Outcome repeated = run({"skill", "install", "--scope", "user", "--agent", "codex", "--agent", "claude-code", "-y",
                          "--dry-run", "--force"});
  EXPECT_EQ(error(repeated), "");
  EXPECT_EQ(repeated.out, "");  // both already up to date
  EXPECT_TRUE(present(home / ".agents/skills/demo/.mivo.json"));
  EXPECT_TRUE(present(home / ".claude/skills/demo/.mivo.json"));
}

TEST_F(SkillCommand, BadFlagsFailWithoutOutput) {
  // Two kinds of bad value: "*" combined with a named agent, and a scope in the wrong case. Both
  // are refused before a plan is printed, hence the empty output.
  for (std::vector<std::string> args : {std::vector<std::string>{"skill", "install", "--agent", "*", "--agent", "codex"},
                                        std::vector<std::string>{"skill", "install", "--scope", "User", "--yes"}}) {
    Outcome bad = run(args);
    EXPECT_EQ(error(bad), "Invalid install flags.");
    EXPECT_EQ(bad.out, "");
  }
  EXPECT_EQ(listTree(home.path().string()), std::vector<std::string>{});
}

TEST_F(SkillCommand, ScopeAndAgentRules) {
  Outcome noTerminal = run({"skill", "install"});
  EXPECT_EQ(error(noTerminal), "Agent selection failed.");
  EXPECT_TRUE(noTerminal.out.starts_with("mivo: scope-selection-required\n")) << noTerminal.out;

  // An empty value still counts as a given scope, so the command gets past the scope question and
  // stops at the next missing choice, the agent.
  Outcome emptyScope = run({"skill", "install", "--scope", ""});
  EXPECT_EQ(error(emptyScope), "Agent selection failed.");
  EXPECT_TRUE(emptyScope.out.starts_with("mivo: agent-selection-required\n")) << emptyScope.out;

  Outcome starUser = run({"skill", "install", "--agent", "*", "--yes"});
  EXPECT_EQ(error(starUser), "Installation failed.");
  EXPECT_EQ(listTree(home.path().string()), std::vector<std::string>{});

  // The same "*" that fails without a scope flag works for the project scope, and the targets land
  // under the working folder.
  Outcome starProject = run({"skill", "install", "--scope", "project", "--agent", "*", "--yes"});
  EXPECT_EQ(error(starProject), "");
  std::set<std::string> folders;
  std::istringstream lines(starProject.out);
  // Cuts each plan line at its last " (", so "  - demo -> /p/.agents/skills/demo (codex)" loses
  // its agent part. Searching from the end keeps a path that itself contains " (" whole, and the
  // set merges lines that name the same folder.
  for (std::string line; std::getline(lines, line);) folders.insert(line.substr(0, line.rfind(" (")));
  EXPECT_EQ(starProject.out.size() > 0, true);
  // What follows "-> " is the path; the 3 skips the arrow and its space.
  for (const auto& f : folders) EXPECT_TRUE(present(f.substr(f.find("-> ") + 3) + "/SKILL.md")) << f;
  EXPECT_TRUE(present(cwd / ".agents/skills/demo/SKILL.md"));
  EXPECT_TRUE(present(cwd / "agent/skills/demo/SKILL.md"));
}

// Each failure keeps its first line as it was and names, on the lines after it, what is at fault
// and the flag that resolves it.
TEST_F(SkillCommand, FailuresNameTheValueAndTheFlagThatResolvesThem) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string outFirst;               // the problem line as it stands ("" when nothing is written)
    std::string errorFirst;             // the error text's first line
    std::vector<std::string> mentions;  // in the lines after the first one of output or error
  } const cases[] = {
      {"no scope without a terminal", {"skill", "install"}, "mivo: scope-selection-required", "Agent selection failed.",
       {"--scope user", "--scope project", "--yes"}},
      {"no agent without a terminal", {"skill", "install", "--scope", "user"}, "mivo: agent-selection-required",
       "Agent selection failed.", {"--agent", "--yes"}},
      {"unknown agent", {"skill", "install", "--scope", "user", "--agent", "codex,nope", "--yes"}, "mivo: unknown-host",
       "Agent selection failed.", {"\"nope\"", "--agent", "adal", "claude-code", "codex", "zenflow", "roo-code"}},
      {"folder made by hand", {"skill", "install", "--scope", "user", "--agent", "codex", "--yes"}, "",
       "Installation has conflicts.", {home / ".agents/skills/demo", "--force"}},
  };
  // Made once for the whole table. The first three cases stop at selection, so just the last one
  // meets this folder, and the listing at the end shows that none of them added anything.
  makeDir(home / ".agents/skills/demo");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = run(c.args);
    const std::string err = error(o);
    const auto errorBreak = err.find('\n');
    EXPECT_EQ(err.substr(0, errorBreak), c.errorFirst);
    // Details can arrive in two places. This takes them from the error text, as for conflicts;
    // when the case expects a problem line in the output, they are taken from there instead.
    std::string after = errorBreak == std::string::npos ? "" : err.substr(errorBreak + 1);
    if (!c.outFirst.empty()) {
      const auto outBreak = o.out.find('\n');
      ASSERT_NE(outBreak, std::string::npos) << o.out;
      EXPECT_EQ(o.out.substr(0, outBreak), c.outFirst);
      // The error itself stays as it was; the details follow the problem line.
      EXPECT_EQ(err, c.errorFirst);
      after = o.out.substr(outBreak + 1);
      EXPECT_TRUE(after.ends_with("\n")) << after;
    } else {
      EXPECT_EQ(o.out, "");
    }
    for (const auto& m : c.mentions) EXPECT_NE(after.find(m), std::string::npos) << m << " in:\n" << after;
  }
  EXPECT_EQ(listTree(home.path().string()), (std::vector<std::string>{".agents", ".agents/skills", ".agents/skills/demo"}));
}

TEST_F(SkillCommand, PromptsInATerminal) {
  // One detected agent is enough to skip the agent question: the expected output goes straight
  // from the scope prompt to the plan.
  makeDir(home / ".codex");
  Outcome asked = run({"skill", "install"}, "u\ny\n", true);
  EXPECT_EQ(error(asked), "");
  // The plan begins on the same line as the scope prompt because typed input is not echoed into
  // the captured output. In the expression, / binds tighter than +, so the path is built before
  // the strings are joined.
  EXPECT_EQ(asked.out, "Select install scope:\n  1. user\n  2. project\nScope (user/project) [user]: "
                       "  - demo -> " + home / ".agents/skills/demo" + " (codex)\nProceed? [y/N] ");
  EXPECT_TRUE(present(home / ".agents/skills/demo/SKILL.md"));
}

TEST_F(SkillCommand, SkillAloneShowsHelp) {
  Outcome help = run({"skill"});
  EXPECT_EQ(error(help), "");
  EXPECT_NE(help.out.find("install"), std::string::npos);
  EXPECT_NE(help.out.find("Manage bundled Agent Skill"), std::string::npos);
  Outcome installHelp = run({"skill", "install", "--help"});
  for (const char* text : {"Install scope: user or project", "Target agent id. Repeat for multiple agents. Use '*' for all.",
                           "Show install plan without writing", "Skip prompts and accept policy-selected targets",
                           "Overwrite unsafe target conflicts", "-y, --yes"})
    EXPECT_NE(installHelp.out.find(text), std::string::npos) << text;
  // Neither form of help may start an install, so the home folder must still be empty.
  EXPECT_EQ(listTree(home.path().string()), std::vector<std::string>{});
}

TEST_F(SkillCommand, CompletesScopesAndAgentNames) {
  // The last argument is the word being completed, here still empty, so the full list of choices
  // comes back. The check looks at the beginning because more output may follow the candidates.
  Outcome scopes = run({"__complete", "skill", "install", "--scope", ""});
  EXPECT_TRUE(scopes.out.starts_with("user\nproject\n")) << scopes.out;

  Outcome agents = run({"__complete", "skill", "install", "--agent", ""});
  std::istringstream lines(agents.out);
  std::set<std::string> names;
  // Whole lines go into the set, so a name must match a candidate exactly. A search in the raw
  // text would also accept it as part of a longer name.
  for (std::string line; std::getline(lines, line);) names.insert(line);
  // Ids and aliases of the compiled-in registry.
  EXPECT_TRUE(names.contains("codex")) << agents.out;
  EXPECT_TRUE(names.contains("claude-code")) << agents.out;
  EXPECT_TRUE(names.contains("inference-sh")) << agents.out;
}

}  // namespace
}  // namespace mivo::command
