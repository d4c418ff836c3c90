// Tree structure, names, look-ups, streams and flag scopes.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/completion_engine.h"
#include "sample_tree.h"
#include "support/standard_streams.h"

namespace ferno::cli {
namespace {

using testing::SampleTree;

// Covers the structure behind a command tree: names and paths, look-ups, child order, children
// made on demand, inherited streams, and local against inherited flags. Tests start from a fresh
// SampleTree or a root built by hand, and compare addresses where identity matters, since a
// look-up has to return the object held by the tree and not an equal one. CountingSource records
// which children it made and which of them ran, so the tests can tell reading a tree from growing
// it.
TEST(CommandTree, NamesPathsAndParents) {
  SampleTree t;
  Command& search = t.cmd({"search"});
  EXPECT_EQ(search.use(), "search <query>");
  EXPECT_EQ(search.name(), "search");
  EXPECT_EQ(search.parent(), t.root.get());
  EXPECT_EQ(&t.cmd({"keys", "get-key"}).root(), t.root.get());
  EXPECT_EQ(t.cmd({"keys", "get-key"}).commandPath(), "vorn keys get-key");
  EXPECT_EQ(t.root->findCommand({"keys", "gk"}), &t.cmd({"keys", "get-key"}));
  EXPECT_EQ(t.root->findCommand({"keys", "nope"}), nullptr);
  EXPECT_EQ(t.root->findCommand({}), t.root.get());
}

TEST(CommandTree, ChildrenSortedByName) {
  SampleTree t;
  std::vector<std::string> names;
  for (const Command* c : t.root->commands()) names.push_back(c->name());
  // Hidden commands are part of this list; leaving them out is up to the listings. "__ferno" comes
  // first because an underscore sorts before lower-case letters.
  EXPECT_EQ(names, (std::vector<std::string>{"__ferno", "apis", "auth", "keys", "login", "search"}));
}

TEST(CommandTree, AnnotationsAndGroups) {
  SampleTree t;
  Command& getKey = t.cmd({"keys", "get-key"});
  getKey.setAnnotation("x.note", "{}");
  EXPECT_EQ(getKey.annotations().at("x.note"), "{}");
  // Groups are looked up by id, "modules", and not by the title shown in help.
  EXPECT_TRUE(t.root->hasGroup("modules"));
  EXPECT_FALSE(t.root->hasGroup("nope"));
  EXPECT_EQ(t.root->groups().front().title, "Authentication:");
}

// Makes "alpha", "beta" (alias "b") and "gamma", counting what it makes.
struct CountingSource : ChildSource {
  // List owned by the test. Set it before a child is made: make copies the pointer into the
  // child's action, which writes through it without a null check.
  std::vector<std::string>* ran = nullptr;
  // Feeds both anyAvailable and the summaries, so false takes the whole group out of listings.
  bool available = true;
  // Mutable because make is const. It gets one entry per command built, so building a child twice
  // would show as a repeated name.
  mutable std::vector<std::string> made;
  std::vector<std::string_view> names() const override { return {"alpha", "beta", "gamma"}; }
  std::unique_ptr<Command> make(std::string_view name) const override {
    // An unknown name gives null and is not recorded, so probing for one leaves the count as it
    // was.
    if (name != "alpha" && name != "beta" && name != "gamma") return nullptr;
    made.emplace_back(name);
    auto child = newCommand(std::string(name), "The " + std::string(name));
    // The alias is not among names(), so a look-up of "b" cannot be settled from the names alone.
    if (name == "beta") child->setAliases({"b"});
    // The action outlives this call, so it keeps its own copy of the name; the view passed in may
    // not last that long.
    child->setRun([ran = ran, name = std::string(name)](Command&, const std::vector<std::string>&) {
      ran->push_back(name);
      return Status{};
    });
    return child;
  }
  bool anyAvailable() const override { return available; }
  std::vector<ChildSummary> summaries() const override {
    return {{"alpha", "The alpha", "", available}, {"beta", "The beta", "", available}, {"gamma", "The gamma", "", available}};
  }
};

// Goes through commands(), which returns the children made so far and does not ask the source for
// more.
std::vector<std::string> childNames(const Command& cmd) {
  std::vector<std::string> names;
  for (const Command* c : cmd.commands()) names.push_back(c->name());
  return names;
}

// A run makes the one child it names; readers see what is made and change nothing; an alias or an
// unknown word need every child, which then stand in the source's order whatever was made first;
// until then listings (help) take names, texts and availability from the source's summaries.
TEST(CommandTree, AChildSourceMakesChildrenWhenTheTreeAsksForThem) {
  SampleTree t;
  auto source = std::make_shared<CountingSource>();
  source->ran = &t.ran;
  auto group = newCommand("things", "Things operations");
  group->setChildSource(source);
  // The returned reference is to the command now owned by the tree, so it stays usable after the
  // move.
  Command& things = t.root->addCommand(std::move(group));
  EXPECT_TRUE(things.hasSubCommands());
  EXPECT_TRUE(things.isAvailable());
  EXPECT_NE(t.root->helpString().find("things"), std::string::npos);
  EXPECT_EQ(things.findChild("beta"), nullptr);
  EXPECT_TRUE(things.commands().empty());
  EXPECT_TRUE(source->made.empty());

  EXPECT_EQ(t.errorOf({"things", "gamma"}), "(no error)");
  EXPECT_EQ(t.ran, (std::vector<std::string>{"gamma"}));
  EXPECT_EQ(source->made, (std::vector<std::string>{"gamma"}));
  // Kept to check later that making the other children does not replace this one.
  Command* gamma = things.findChild("gamma");
  ASSERT_NE(gamma, nullptr);

  // No name matches "b", so the missing children are made in source order: alpha, then beta. Gamma
  // exists already and is skipped, which gives the record gamma, alpha, beta, while the tree lists
  // alpha, beta, gamma.
  EXPECT_EQ(t.errorOf({"things", "b"}), "(no error)");
  EXPECT_EQ(t.ran, (std::vector<std::string>{"gamma", "beta"}));
  EXPECT_EQ(source->made, (std::vector<std::string>{"gamma", "alpha", "beta"}));
  EXPECT_EQ(childNames(things), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(things.findChild("gamma"), gamma);  // the same command, not a second one
  EXPECT_EQ(things.child("nope"), nullptr);
  EXPECT_EQ(source->made.size(), 3u);

  // Help of a fresh group lists every child from the source's summaries and makes none.
  auto fresh = std::make_shared<CountingSource>();
  fresh->ran = &t.ran;
  t.root->addCommand(newCommand("more", "More")).setChildSource(fresh);
  // A separate stream keeps this help apart from what earlier runs wrote.
  ferno::StringOutStream out;
  t.root->setOut(out);
  EXPECT_EQ(t.errorOf({"more"}), "(no error)");
  EXPECT_NE(out.str().find("alpha"), std::string::npos);
  EXPECT_NE(out.str().find("gamma"), std::string::npos);
  EXPECT_TRUE(fresh->made.empty());

  // A group whose children would all be hidden is left out of listings without making them.
  auto hidden = std::make_shared<CountingSource>();
  hidden->available = false;
  t.root->addCommand(newCommand("secret")).setChildSource(hidden);
  EXPECT_FALSE(t.root->findChild("secret")->isAvailable());
  EXPECT_EQ(t.root->helpString().find("secret"), std::string::npos);
  EXPECT_TRUE(hidden->made.empty());
}

// Completing the children of a group lists them from the source's summaries, made or not, in
// name order, and makes none.
TEST(CommandTree, CompletingAGroupsChildrenMakesNone) {
  SampleTree t;
  auto source = std::make_shared<CountingSource>();
  source->ran = &t.ran;
  t.root->addCommand(newCommand("things", "Things operations")).setChildSource(source);
  EXPECT_EQ(complete(*t.root, {"things"}, "", true).candidates,
            (std::vector<std::string>{"alpha\tThe alpha", "beta\tThe beta", "gamma\tThe gamma"}));
  EXPECT_TRUE(source->made.empty());

  // This look-up makes gamma alone, so the group is partly made when completion runs again; gamma
  // must still be offered once and in its place.
  ASSERT_NE(t.root->findCommand({"things", "gamma"}), nullptr);
  EXPECT_EQ(complete(*t.root, {"things"}, "", false).candidates, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(source->made, (std::vector<std::string>{"gamma"}));
}

TEST(CommandTree, StreamsComeFromTheNearestSetting) {
  auto root = newCommand("vorn");
  auto& child = root->addCommand(newCommand("keys"));
  // With no stream set on the child or above it, the process's standard streams are the fallback.
  EXPECT_EQ(&child.out(), &standardOutput());
  EXPECT_EQ(&child.err(), &standardError());
  EXPECT_EQ(&child.in(), &standardInput());
  ferno::StringOutStream out, err;
  ferno::StringInStream in("x");
  // Set after the child was added, yet seen by it: the stream is looked up through the parents
  // when asked for, not copied on adding.
  root->setOut(out).setErr(err).setIn(in);
  EXPECT_EQ(&child.out(), &out);
  EXPECT_EQ(&child.err(), &err);
  EXPECT_EQ(&child.in(), &in);
  ferno::StringOutStream own;
  child.setOut(own);
  EXPECT_EQ(&child.out(), &own);
  EXPECT_EQ(&root->out(), &out);
}

TEST(CommandTree, FlagScopes) {
  SampleTree t;
  Command& getKey = t.cmd({"keys", "get-key"});
  // The same Flag object is reached through the parents, so a value parsed into it is seen from
  // get-key too.
  EXPECT_EQ(getKey.lookupFlag("output"), t.root->persistentFlags().lookup("output"));
  EXPECT_EQ(getKey.lookupShorthand('o'), t.root->persistentFlags().lookup("output"));
  EXPECT_EQ(getKey.flags().lookup("output"), nullptr);
  EXPECT_NE(getKey.lookupFlag("key-id"), nullptr);
  // Look-ups climb and do not descend: "keys" cannot see a flag of its own child.
  EXPECT_EQ(t.cmd({"keys"}).lookupFlag("key-id"), nullptr);

  std::vector<std::string> local, inherited;
  for (const Flag* f : getKey.localFlags()) local.push_back(f->name());
  for (const Flag* f : getKey.inheritedFlags()) inherited.push_back(f->name());
  // These lists are not filtered or sorted by name: old-name, insecure and debug are present
  // although help omits them.
  EXPECT_EQ(local, (std::vector<std::string>{"key-id", "page", "format", "old-name", "help"}));
  EXPECT_EQ(inherited, (std::vector<std::string>{"hostname", "output", "insecure", "debug"}));
}

TEST(CommandTree, NearerPersistentFlagShadowsTheRootOne) {
  auto root = newCommand("vorn");
  root->persistentFlags().add<std::string>({"output", 'o'}, "table", "");
  auto& child = root->addCommand(newCommand("skill"));
  auto& own = child.flags().add<std::string>("output", "x", "");
  EXPECT_EQ(child.lookupFlag("output"), &own);
  // The root's only persistent flag is hidden by the child's flag of the same name, so nothing is
  // left to inherit.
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
  EXPECT_EQ(root->versionText(), "vorn version 1.2.3 (abc, 2024)\n");
  // "{{.Use}}" gives the whole use text, "{{.Name}}" only its first word.
  root->setVersionTemplate("{{.Use}} {{.Version}}\n");
  EXPECT_EQ(root->versionText(), "vorn <args> 1.2.3 (abc, 2024)\n");
  // An unknown placeholder stays as written, and no line break is added when the template has
  // none.
  root->setVersionTemplate("{{.Name}}|{{.Version}}|{{.Other}}");
  EXPECT_EQ(root->versionText(), "vorn|1.2.3 (abc, 2024)|{{.Other}}");
}

}  // namespace
}  // namespace ferno::cli
