// Tree structure, names, look-ups, streams and flag scopes.
#include <gtest/gtest.h>
#include <memory>
#include <utility>

#include "sample_tree.h"
#include "support/standard_streams.h"

namespace ferno::cli {
namespace {

using testing::SampleTree;

// Exercises the command tree through its public calls: structure and look-ups, work put off until
// it is needed, streams, flag scopes, listings and version text. Most tests start from a fresh
// SampleTree, whose cmd finds a command by path, whose errorOf runs a command line and returns the
// error text, and whose ran collects what the run functions record. The tests of deferred work
// count calls, so they also fail when something is made too early or twice.
TEST(CommandTree, NamesPathsAndParents) {
  SampleTree t;
  Command& search = t.cmd({"search"});
  EXPECT_EQ(search.use(), "search <query>");
  EXPECT_EQ(search.name(), "search");
  EXPECT_EQ(search.parent(), t.root.get());
  EXPECT_EQ(&t.cmd({"keys", "get-key"}).root(), t.root.get());
  EXPECT_EQ(t.cmd({"keys", "get-key"}).commandPath(), "vorn keys get-key");
  // The alias "gk" leads to the same command object as the full name, while an empty path returns
  // the command that was asked.
  EXPECT_EQ(t.root->findCommand({"keys", "gk"}), &t.cmd({"keys", "get-key"}));
  EXPECT_EQ(t.root->findCommand({"keys", "nope"}), nullptr);
  EXPECT_EQ(t.root->findCommand({}), t.root.get());
}

TEST(CommandTree, ChildrenSortedByName) {
  SampleTree t;
  std::vector<std::string> names;
  for (const Command* c : t.root->commands()) names.push_back(c->name());
  // Names sort by byte value, so "__ferno" comes first: an underscore (0x5F) is lower than any
  // lowercase letter. The hidden login command is listed too; hiding affects availability, not
  // membership.
  EXPECT_EQ(names, (std::vector<std::string>{"__ferno", "apis", "auth", "keys", "login", "search"}));
}

TEST(CommandTree, RemoveHandsTheChildBack) {
  SampleTree t;
  Command& apis = t.cmd({"apis"});
  // Ownership passes to the caller here. The detached command stays alive in this variable, which
  // keeps the apis reference and the second removal below valid.
  auto detached = t.root->removeCommand(apis);
  ASSERT_TRUE(detached);
  EXPECT_EQ(detached->parent(), nullptr);
  EXPECT_EQ(t.root->findChild("apis"), nullptr);
  // A command that is no longer a child gives null, so removing twice is harmless.
  EXPECT_EQ(t.root->removeCommand(*detached), nullptr);
}

TEST(CommandTree, AnnotationsAndGroups) {
  SampleTree t;
  Command& getKey = t.cmd({"keys", "get-key"});
  getKey.setAnnotation("ferno.catalog.command", "{}");
  EXPECT_EQ(getKey.annotations().at("ferno.catalog.command"), "{}");
  EXPECT_TRUE(t.root->hasGroup("modules"));
  EXPECT_FALSE(t.root->hasGroup("nope"));
  EXPECT_EQ(t.root->groups().front().title, "Authentication:");
}

TEST(CommandTree, DeferredAnnotationIsMadeOnFirstReadAndYieldsToAPlainOne) {
  auto cmd = newCommand("op");
  int made = 0;
  // The value is the call count as text, so reading "1" twice shows that the first result was
  // kept.
  cmd->setDeferredAnnotation("k", [&] { return std::to_string(++made); });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(cmd->annotations().at("k"), "1");
  // Reads through the const overload, which must share the value made above and not make its own.
  EXPECT_EQ(std::as_const(*cmd).annotations().at("k"), "1");
  EXPECT_EQ(made, 1);

  // Replaces a value that has already been made. It is never read before the plain value arrives,
  // so "late" must not show up.
  cmd->setDeferredAnnotation("k", [] { return std::string("late"); });
  cmd->setAnnotation("k", "plain");  // a later plain value wins over a pending one
  EXPECT_EQ(cmd->annotations().at("k"), "plain");
}

// The deferred part runs once, when the flags, long help or example are first read, and the
// command behaves as if it had been built whole; a failing one fails every run of the command.
TEST(CommandTree, DeferredSetupRunsOnceWhenFirstNeeded) {
  SampleTree t;
  int setups = 0;
  auto lazy = newCommand("lazy", "short text");
  lazy->setRun([&](Command& self, const std::vector<std::string>&) {
    // The name flag exists only once the deferred setup has run, so this look-up relies on setup
    // coming before the run function.
    t.ran.push_back("lazy " + self.flags().lookup("name")->value<std::string>());
    return Status{};
  });
  lazy->setDeferredSetup([&](Command& self) {
    ++setups;
    self.setLong("long text");
    self.flags().add<std::string>({"name", 'n'}, "none", "a name");
    return Status{};
  });
  // Ownership moves into the tree, so the test goes on with this reference; lazy is empty
  // afterwards.
  Command& added = t.root->addCommand(std::move(lazy));
  // Availability can be answered without the setup because the run function was set directly on
  // the command.
  EXPECT_TRUE(added.isAvailable());
  EXPECT_EQ(setups, 0);

  // Parsing -n already needs the flag, so the setup has to happen before the arguments are parsed,
  // not just before the run.
  EXPECT_EQ(t.errorOf({"lazy", "-n", "x"}), "(no error)");
  EXPECT_EQ(t.ran, (std::vector<std::string>{"lazy x"}));
  EXPECT_EQ(added.longHelp(), "long text");
  EXPECT_NE(added.helpString().find("-n, --name string"), std::string::npos);
  EXPECT_NE(added.helpString().find("-h, --help"), std::string::npos);
  // One run, one read of the long help and two help texts together caused a single setup.
  EXPECT_EQ(setups, 1);

  auto broken = newCommand("broken");
  broken->setRun([&](Command&, const std::vector<std::string>&) {
    t.ran.push_back("broken");
    return Status{};
  });
  broken->setDeferredSetup([](Command&) { return failf("build command {}: bad", "broken"); });
  t.root->addCommand(std::move(broken));
  EXPECT_EQ(t.errorOf({"broken"}), "build command broken: bad");
  // The second run must fail with the same message; a setup that failed once must not let the
  // command run later.
  EXPECT_EQ(t.errorOf({"broken"}), "build command broken: bad");
  // Still only the "lazy x" entry from above, so the broken command's run function was never
  // reached.
  EXPECT_EQ(t.ran.size(), 1u);
}

// Deferred children are made once, on the first question about them, and keep their place before
// children added later; until then listings trust the availability the mount promised.
TEST(CommandTree, DeferredChildrenAreMadeOnceWhenFirstAskedFor) {
  SampleTree t;
  int made = 0;
  auto group = newCommand("things", "Things operations");
  group->setDeferredChildren(
      [&](Command& self) {
        ++made;
        auto child = newCommand("list-things", "List things");
        child->setRun([&](Command&, const std::vector<std::string>&) {
          t.ran.push_back("list-things");
          return Status{};
        });
        self.addCommand(std::move(child));
      },
      true);
  Command& things = t.root->addCommand(std::move(group));
  // These three questions are answered from the deferral and the promised availability, which is
  // why the counter is still 0 after them.
  EXPECT_TRUE(things.hasSubCommands());
  EXPECT_TRUE(things.isAvailable());
  EXPECT_NE(t.root->helpString().find("things"), std::string::npos);
  EXPECT_EQ(made, 0);

  EXPECT_EQ(t.errorOf({"things", "list-things"}), "(no error)");
  EXPECT_EQ(t.ran, (std::vector<std::string>{"list-things"}));
  // Added after the deferred child was made; the listing below is sorted by name, so it still
  // comes first.
  things.addCommand(newCommand("another"));
  std::vector<std::string> names;
  for (const Command* c : things.commands()) names.push_back(c->name());
  EXPECT_EQ(names, (std::vector<std::string>{"another", "list-things"}));
  EXPECT_EQ(made, 1);

  // A group whose children would all be hidden is left out of listings without making them.
  auto hidden = newCommand("secret");
  // Shares the counter with the first group. It stays at 1 to the end of the test, which shows
  // that neither isAvailable nor the root's help made these children.
  hidden->setDeferredChildren([&](Command&) { ++made; }, false);
  EXPECT_FALSE(t.root->addCommand(std::move(hidden)).isAvailable());
  EXPECT_EQ(t.root->helpString().find("secret"), std::string::npos);
  EXPECT_EQ(made, 1);
}

TEST(CommandTree, StreamsComeFromTheNearestSetting) {
  auto root = newCommand("vorn");
  auto& child = root->addCommand(newCommand("keys"));
  // With no stream set on the command or its parent, the process's standard streams are used.
  EXPECT_EQ(&child.out(), &standardOutput());
  EXPECT_EQ(&child.err(), &standardError());
  EXPECT_EQ(&child.in(), &standardInput());
  ferno::StringOutStream out, err;
  ferno::StringInStream in("x");
  root->setOut(out).setErr(err).setIn(in);
  // Setting the root's streams after the child was added still reaches the child, so the look-up
  // happens on each call and not when the child is attached.
  EXPECT_EQ(&child.out(), &out);
  EXPECT_EQ(&child.err(), &err);
  EXPECT_EQ(&child.in(), &in);
  ferno::StringOutStream own;
  child.setOut(own);
  EXPECT_EQ(&child.out(), &own);
  // A child's own stream applies from that child downwards and leaves the parent's setting alone.
  EXPECT_EQ(&root->out(), &out);
}

TEST(CommandTree, FlagScopes) {
  SampleTree t;
  Command& getKey = t.cmd({"keys", "get-key"});
  // Both look-ups return the root's own flag object, not a copy, so a value set through either is
  // seen everywhere. flags() on the child holds only its own flags and does not find it.
  EXPECT_EQ(getKey.lookupFlag("output"), t.root->persistentFlags().lookup("output"));
  EXPECT_EQ(getKey.lookupShorthand('o'), t.root->persistentFlags().lookup("output"));
  EXPECT_EQ(getKey.flags().lookup("output"), nullptr);
  EXPECT_NE(getKey.lookupFlag("key-id"), nullptr);
  // Look-up goes from a command towards the root, never down into children.
  EXPECT_EQ(t.cmd({"keys"}).lookupFlag("key-id"), nullptr);

  std::vector<std::string> local, inherited;
  for (const Flag* f : getKey.localFlags()) local.push_back(f->name());
  for (const Flag* f : getKey.inheritedFlags()) inherited.push_back(f->name());
  // The order is part of the expectation: flags are not sorted by name, and help comes last.
  EXPECT_EQ(local, (std::vector<std::string>{"key-id", "page", "format", "old-name", "help"}));
  EXPECT_EQ(inherited, (std::vector<std::string>{"hostname", "output", "insecure", "debug"}));
}

TEST(CommandTree, NearerPersistentFlagShadowsTheRootOne) {
  auto root = newCommand("vorn");
  root->persistentFlags().add<std::string>({"output", 'o'}, "table", "");
  auto& child = root->addCommand(newCommand("skill"));
  auto& own = child.flags().add<std::string>("output", "x", "");
  EXPECT_EQ(child.lookupFlag("output"), &own);
  // The root's output flag is its only persistent one and is hidden by the child's flag of the
  // same name, so nothing remains to inherit.
  EXPECT_TRUE(child.inheritedFlags().empty());
}

TEST(CommandTree, AvailabilityInListings) {
  SampleTree t;
  EXPECT_TRUE(t.cmd({"keys"}).isAvailable());
  EXPECT_FALSE(t.cmd({"login"}).isAvailable());               // hidden
  EXPECT_FALSE(t.cmd({"keys", "rotate-key"}).isAvailable());  // deprecated
  auto empty = newCommand("empty");
  EXPECT_FALSE(empty->isAvailable());  // nothing to run
}

TEST(CommandTree, VersionTemplate) {
  auto root = newCommand("vorn <args>");
  root->setVersion("1.2.3 (abc, 2024)");
  // The default text uses the name, the first word of the use line, so "<args>" is left out. The
  // .Use placeholder below gives the whole line.
  EXPECT_EQ(root->versionText(), "vorn version 1.2.3 (abc, 2024)\n");
  root->setVersionTemplate("{{.Use}} {{.Version}}\n");
  EXPECT_EQ(root->versionText(), "vorn <args> 1.2.3 (abc, 2024)\n");
  // An unknown placeholder stays in the text as written, and no line break is added when the
  // template has none.
  root->setVersionTemplate("{{.Name}}|{{.Version}}|{{.Other}}");
  EXPECT_EQ(root->versionText(), "vorn|1.2.3 (abc, 2024)|{{.Other}}");
}

}  // namespace
}  // namespace ferno::cli
