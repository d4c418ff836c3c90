// The catalog collected from a command tree: hidden entries, sorting, look-up by path, alias and
// shortcut, and capabilities.
#include <gtest/gtest.h>

#include "catalog/capabilities.h"
#include "catalog/catalog_tree.h"
#include "tests/catalog/catalog_tree_fixture.h"

namespace ferno::catalog {
namespace {

using testing::addOperation;
using testing::pathsOf;

// Builds a small command tree and checks what BuildCatalog and FindCatalogCommand read back from
// it, then checks capabilities on a bare root. Tree adds its operations through addOperation,
// which creates a missing group command and attaches the spec's entry to the operation command.
// Hidden flags on commands are set separately from the Hidden field of the specs, so the tests can
// tell the two apart: the entry's own flag decides what is listed or found.
constexpr std::string_view kCreateAliases[] = {"new"};
const model::ShortcutParam kPreset[] = {{"kind", "gear"}};
const model::CommandShortcut kGearShortcut[] = {{.Use = "mkgear", .Params = kPreset}};
const model::CommandShortcut kListShortcut[] = {{.Use = "ls"}};

const model::CommandSpec kCreate = {.Group = "Widgets", .Use = "create", .Aliases = kCreateAliases,
                                    .Shortcuts = kGearShortcut, .Short = "Create a widget", .OperationID = "create",
                                    .Method = "POST", .PathTpl = "/widgets"};
const model::CommandSpec kList = {.Group = "Widgets", .Use = "list", .Shortcuts = kListShortcut, .Method = "GET",
                                  .PathTpl = "/widgets"};
// Hidden in the spec, and Tree hides its command as well, so it appears only when hidden entries
// are requested.
const model::CommandSpec kSecret = {.Group = "Widgets", .Use = "purge", .Hidden = true, .Method = "DELETE",
                                    .PathTpl = "/widgets"};
// Not hidden in the spec. Tree hides only the group command above it, and the entry must still be
// listed.
const model::CommandSpec kAudit = {.Group = "Audit", .Use = "trail", .Method = "GET", .PathTpl = "/audit"};

// root
// ├── widgets: create (alias new, shortcut mkgear), list (shortcut ls), purge (hidden entry)
// ├── audit (hidden command): trail (entry not hidden)
// └── broken (unreadable annotation), plain (no annotation)
struct Tree {
  cli::Command root{"test"};
  Tree() {
    // Added before "create" so that insertion order differs from path order, and the sorting has
    // something to do.
    addOperation(root, "widgets", kList);
    addOperation(root, "widgets", kCreate);
    addOperation(root, "widgets", kSecret).setHidden();
    addOperation(root, "audit", kAudit);
    // Must come after the operation is added, since that call creates the "audit" group. Before
    // it, findChild would have nothing to return.
    root.findChild("audit")->setHidden();
    // The annotation text is not valid JSON. The catalog must leave this command out and still
    // list the others, and looking up "broken" must find nothing.
    root.addCommand(cli::newCommand("broken")).setAnnotation(std::string(kCommandAnnotation), "{oops");
    root.addCommand(cli::newCommand("plain"));
  }
};

TEST(BuildCatalog, EntriesSortedByPathAndHiddenOnlyOnRequest) {
  Tree t;
  const Catalog visible = BuildCatalog(t.root, "", "1.2.3", false, {});
  // Returns a copy of the path, which the range loop in pathsOf keeps alive while it joins the
  // words.
  auto path = [](const CatalogCommand& e) { return e.Path; };
  EXPECT_EQ(pathsOf(visible.Commands, path),
            (std::vector<std::string>{"audit trail", "widgets create", "widgets list"}));
  const Catalog all = BuildCatalog(t.root, "", "1.2.3", true, {});
  EXPECT_EQ(pathsOf(all.Commands, path),
            (std::vector<std::string>{"audit trail", "widgets create", "widgets list", "widgets purge"}));

  EXPECT_EQ(visible.CatalogSchemaVersion, 11);
  EXPECT_EQ(visible.CLI.Name, "test") << "an empty name falls back to the root's name line";
  EXPECT_EQ(visible.CLI.Version, "1.2.3");
  EXPECT_EQ(visible.Output.DefaultFormat, "table");
  EXPECT_EQ(visible.Output.Formats, (std::vector<std::string>{"table", "json", "yaml", "raw"}));
  EXPECT_EQ(BuildCatalog(t.root, "other", "", false, {}).CLI.Name, "other");
}

// Paths compare word by word. {"a"} precedes {"a", "a"} because it is a prefix, and within the
// second word "a" precedes "a-b" for the same reason. "B" comes first of all because its byte
// value, 0x42, is below that of "a", 0x61.
TEST(BuildCatalog, PathSortPutsPrefixFirstAndComparesBytes) {
  std::vector<std::vector<std::string>> paths = {{"b"}, {"a", "b"}, {"a"}, {"B"}, {"a", "a-b"}, {"a", "a"}};
  std::sort(paths.begin(), paths.end(), pathLess);
  EXPECT_EQ(paths, (std::vector<std::vector<std::string>>{{"B"}, {"a"}, {"a", "a"}, {"a", "a-b"}, {"a", "b"}, {"b"}}));
}

// Each case carries its own includeHidden flag, so "widgets purge" appears twice: not found
// without hidden entries, found with them.
TEST(FindCatalogCommand, ByPathAliasOrSingleShortcutWord) {
  Tree t;
  struct Case {
    std::vector<std::string> words;
    bool includeHidden;
    std::string expected;  // path of the found entry; "" for not found
  };
  const Case cases[] = {
      {{"widgets", "create"}, false, "widgets create"},
      {{"widgets", "new"}, false, "widgets create"},  // an alias resolves to the canonical name
      {{"mkgear"}, false, "widgets create"},          // a shortcut name alone
      {{"ls"}, false, "widgets list"},
      {{"widgets", "mkgear"}, false, ""},  // two words never fall back to shortcuts
      {{"mkgear", "x"}, false, ""},
      {{"widgets", "purge"}, false, ""},
      {{"widgets", "purge"}, true, "widgets purge"},
      {{"audit", "trail"}, false, "audit trail"},  // hidden command, entry not hidden
      {{"widgets"}, false, ""},                    // a group has no entry
      {{"Widgets", "create"}, false, ""},          // names are case-sensitive
      {{"broken"}, false, ""},
      {{}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    auto entry = FindCatalogCommand(t.root, c.words, "test", "", c.includeHidden, {});
    // Stays empty when no entry is returned, which matches the "" that the cases use for not
    // found.
    std::string found;
    if (entry)
      for (const std::string& word : entry->Path) found += (found.empty() ? "" : " ") + word;
    EXPECT_EQ(found, c.expected);
  }
}

TEST(FindCatalogCommand, SameEntryAsTheCatalogElement) {
  Tree t;
  const Catalog catalog = BuildCatalog(t.root, "test", "", false, {});
  // Asks through the alias "new", so the result must carry the canonical path and not the words
  // that were typed.
  auto found = FindCatalogCommand(t.root, {"widgets", "new"}, "test", "", false, {});
  ASSERT_TRUE(found);
  // Index 1 is "widgets create", as the commands are sorted and "audit trail" comes first.
  EXPECT_EQ(found->Path, catalog.Commands[1].Path);
  EXPECT_EQ(found->Aliases, catalog.Commands[1].Aliases);
  EXPECT_EQ(found->Shortcuts.front().Params, catalog.Commands[1].Shortcuts.front().Params);
}

// Attaching trims, skips empty names and duplicates, and keeps the annotation as a sorted,
// comma-separated list. The calls build on one another, so their order matters to the expected
// strings.
TEST(Capabilities, NormalisedOnAttachAndMergedIntoTheCatalog) {
  cli::Command root("test");
  EXPECT_TRUE(Capabilities(root).empty());
  AttachCapability(&root, "skill.bundle");
  AttachCapability(&root, " skill.bundle ");
  AttachCapability(&root, "");
  // A null command must be tolerated and do nothing.
  AttachCapability(nullptr, "ignored");
  EXPECT_EQ(root.annotations().at(std::string(kCapabilitiesAnnotation)), "skill.bundle");
  // Attached last but stored first, because the list is sorted again on each new name.
  AttachCapability(&root, "a.first");
  EXPECT_EQ(root.annotations().at(std::string(kCapabilitiesAnnotation)), "a.first,skill.bundle");
  EXPECT_TRUE(HasCapability(root, "skill.bundle"));
  // Names match as a whole; "skill" is only the beginning of "skill.bundle".
  EXPECT_FALSE(HasCapability(root, "skill"));

  // Sets the raw text directly, bypassing the clean-up that AttachCapability does, so the readers
  // have to cope with spaces, gaps and repeats.
  root.setAnnotation(std::string(kCapabilitiesAnnotation), "b, a,,b");
  // This reader only splits at commas: the space, the empty item and the second "b" all survive.
  // Capabilities then trims, drops empties, sorts and removes duplicates, leaving "a" and "b".
  EXPECT_EQ(capabilitiesFromAnnotation(root), (std::vector<std::string>{"b", " a", "", "b"}));
  EXPECT_EQ(Capabilities(root), (std::vector<std::string>{"a", "b"}));
  // Extra names passed by the caller get the same treatment: "a " is trimmed and merges with the
  // annotation's "a", while "z" is added.
  EXPECT_EQ(BuildCatalog(root, "", "", false, {"z", "a "}).CLI.Capabilities, (std::vector<std::string>{"a", "b", "z"}));
}

}  // namespace
}  // namespace ferno::catalog
