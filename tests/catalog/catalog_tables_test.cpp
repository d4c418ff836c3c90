// The catalog's tables answer as the catalog collected from the tree they were made from: the
// catalog JSON, the summaries, the search results, the look-up of one entry and the completion of a
// path, with hidden entries left out or listed on request, and for a tree without entries or with
// hidden entries only.
#include <gtest/gtest.h>
#include <sstream>

#include "catalog/catalog_json_write.h"
#include "catalog/capabilities.h"
#include "catalog/catalog_tree.h"
#include "catalog/command_summary.h"
#include "catalog/catalog_tables.h"
#include "catalog/search.h"
#include "support/out_stream.h"
#include "tests/catalog/catalog_tree_fixture.h"

namespace ferno::catalog {
namespace {

using testing::addOperation;

constexpr std::string_view kNewAlias[] = {"new"};
const model::CommandShortcut kMkShortcut[] = {{.Use = "mkgear"}};
const model::ParamSpec kColor[] = {{.Name = "color", .Flag = "color", .In = "query", .ValueType = "string",
                                    .Help = "Paint <colour> & shade"}};
constexpr std::string_view kHelloBody = R"({"name":"x","tags":[1,2.50],"nested":{"b":[],"a":{}}})";
const model::CommandExample kMakeExample[] = {{.Command = "test widgets create", .BodyShape = kHelloBody}};

const model::CommandSpec kCreate = {.Group = "Widgets", .Use = "create", .Aliases = kNewAlias,
                                    .Shortcuts = kMkShortcut, .Short = "Create a widget", .Examples = kMakeExample,
                                    .OperationID = "createWidget", .Method = "POST", .PathTpl = "/widgets",
                                    .Params = kColor};
const model::CommandSpec kList = {.Group = "Widgets", .Use = "list", .OperationID = "listWidgets", .Method = "GET",
                                  .PathTpl = "/widgets"};
const model::CommandSpec kPurge = {.Group = "Widgets", .Use = "purge-widgets", .Short = "Purge widgets",
                                   .OperationID = "purgeWidgets", .Hidden = true, .Method = "DELETE",
                                   .PathTpl = "/widgets"};
const model::CommandSpec kTrail = {.Group = "Audit", .Use = "trail", .OperationID = "auditTrail",
                                   .Method = "GET", .PathTpl = "/audit/{widgetID}"};

enum class Shape { Mixed, Empty, HiddenOnly };

struct Tree {
  cli::Command root{"test"};
  explicit Tree(Shape shape) {
    if (shape == Shape::Empty) return;
    addOperation(root, "widgets", kPurge);
    if (shape == Shape::HiddenOnly) return;
    // The hidden entry sits between visible ones in catalog order.
    addOperation(root, "widgets", kList);
    addOperation(root, "widgets", kCreate);
    addOperation(root, "audit", kTrail);
    AttachCapability(&root, "skill.bundle");
  }
};

OwnedCatalogTables tablesOf(const cli::Command& root) {
  auto made = makeCatalogTables(BuildCatalog(root, "", "", true, {}).Commands);
  EXPECT_TRUE(made);
  return made ? std::move(*made) : OwnedCatalogTables{};
}

template <class Write>
std::string written(Write write) {
  ferno::StringOutStream out;
  EXPECT_TRUE(write(out));
  return out.str();
}

std::string indented(const std::function<Status(JsonWriter&)>& write) {
  JsonWriter w(JsonStyle::Indented);
  EXPECT_TRUE(write(w));
  w.newline();
  return w.take();
}

TEST(CatalogTables, ListAsTheCollectedCatalog) {
  for (Shape shape : {Shape::Mixed, Shape::Empty, Shape::HiddenOnly}) {
    for (bool includeHidden : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "shape " << static_cast<int>(shape) << ", hidden " << includeHidden);
      Tree t(shape);
      const OwnedCatalogTables owned = tablesOf(t.root);
      const CatalogTables tables = owned.tables();
      const Catalog collected = BuildCatalog(t.root, "vorn", "1.2.3", includeHidden, {"extra"});

      const Catalog head = catalogHead(t.root, "vorn", "1.2.3", {"extra"});
      EXPECT_EQ(written([&](ferno::OutStream& out) { return tables.writeCatalogJSON(out, head, includeHidden); }),
                indented([&](JsonWriter& w) { return writeCatalog(w, collected); }));

      std::string summaries;
      for (const CatalogCommand& entry : collected.Commands)
        summaries += (summaries.empty() ? "" : "\n") + commandSummary(entry);
      EXPECT_EQ(written([&](ferno::OutStream& out) { return tables.writeListing(out, includeHidden); }), summaries);
    }
  }
}

TEST(CatalogTables, SearchAsTheCollectedCatalog) {
  Tree t(Shape::Mixed);
  const OwnedCatalogTables owned = tablesOf(t.root);
  const CatalogTables tables = owned.tables();
  struct Case {
    std::string_view query;
    int limit;
  };
  const Case cases[] = {
      {"widgets", 20}, {"widgets", 1},   {"widgets", 0},    {"create widget", 20}, {"createWidget", 20},
      {"new", 20},     {"mkgear", 20},   {"purge", 20},     {"paint shade", 20},   {"colour", 20},
      {"widget id", 20}, {"GET", 20},    {"?!", 20},        {"", 20},              {"nothing here", 20},
  };
  for (const Case& c : cases) {
    for (bool includeHidden : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.query << ", limit " << c.limit << ", hidden " << includeHidden);
      const std::vector<SearchResult> collected = SearchCatalog(t.root, c.query, "", "", includeHidden, {}, c.limit);
      const std::vector<CatalogTables::Match> matches = tables.search(c.query, includeHidden, c.limit);
      EXPECT_EQ(written([&](ferno::OutStream& out) { return tables.writeSearchJSON(out, matches); }),
                indented([&](JsonWriter& w) { return writeSearchResults(w, collected); }));
      std::string summaries;
      for (const SearchResult& result : collected)
        summaries += (summaries.empty() ? "" : "\n") + commandSummary(result.Command);
      EXPECT_EQ(written([&](ferno::OutStream& out) { return tables.writeSearchListing(out, matches); }), summaries);
    }
  }
  // The cases find something, hidden entries only on request.
  EXPECT_EQ(tables.search("widgets", false, 20).size(), 2u);
  EXPECT_EQ(tables.search("widgets", true, 20).size(), 3u);
}

// Looking an entry up in the tables finds what the walk of the tree finds: by path, by the alias of
// the last command, by a single shortcut word, and nothing for a group, a path that goes on past an
// entry, or a hidden entry unless asked.
TEST(CatalogTables, FindAsTheTree) {
  Tree t(Shape::Mixed);
  const OwnedCatalogTables owned = tablesOf(t.root);
  const CatalogTables tables = owned.tables();
  const std::vector<std::vector<std::string>> cases = {
      {"widgets", "create"}, {"widgets", "new"}, {"widgets", "list"}, {"audit", "trail"}, {"mkgear"},
      {"widgets", "purge-widgets"}, {"widgets"}, {"new"}, {"widgets", "create", "x"}, {"audit", "new"},
      {"nosuch"}, {"mkgear", "x"}, {}, {"Widgets", "create"},
  };
  int found = 0;
  for (const auto& words : cases) {
    for (bool includeHidden : {false, true}) {
      SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(words) << ", hidden " << includeHidden);
      const auto walked = FindCatalogCommand(t.root, words, "", "", includeHidden, {});
      const auto row = tables.find(words, includeHidden);
      ASSERT_EQ(row.has_value(), walked.has_value());
      if (!row) continue;
      ++found;
      const auto entry = tables.entry(*row);
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->Path, walked->Path);
      EXPECT_EQ(indented([&](JsonWriter& w) { return writeCatalogCommand(w, *entry); }),
                indented([&](JsonWriter& w) { return writeCatalogCommand(w, *walked); }));
    }
  }
  EXPECT_EQ(found, 11);  // the cases that name an entry do find it
}

TEST(CatalogTables, CompleteAPathWordByWord) {
  Tree t(Shape::Mixed);
  const OwnedCatalogTables owned = tablesOf(t.root);
  const CatalogTables tables = owned.tables();
  EXPECT_EQ(tables.nextPathWords({}, false), (std::vector<std::string>{"audit", "widgets"}));
  EXPECT_EQ(tables.nextPathWords({"widgets"}, false),
            (std::vector<std::string>{"create\tCreate a widget", "list"}));
  EXPECT_EQ(tables.nextPathWords({"widgets"}, true),
            (std::vector<std::string>{"create\tCreate a widget", "list", "purge-widgets\tPurge widgets"}));
  EXPECT_TRUE(tables.nextPathWords({"widgets", "create"}, true).empty());
  EXPECT_TRUE(tables.nextPathWords({"nosuch"}, true).empty());
}

}  // namespace
}  // namespace ferno::catalog
