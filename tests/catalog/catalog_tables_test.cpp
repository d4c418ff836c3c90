// The catalog's tables answer as the entries they were made from: the catalog JSON, the summaries,
// the search results, the look-up of one entry and the completion of a path, with hidden entries
// left out or listed on request, and for a catalog without entries or with hidden entries only.
#include <gtest/gtest.h>

#include <span>

#include "catalog/capabilities.h"
#include "catalog/catalog_head.h"
#include "catalog/catalog_json_write.h"
#include "catalog/command_summary.h"
#include "catalog/catalog_tables.h"
#include "support/out_stream.h"
#include "tests/testkit/spec_list_source.h"

namespace ferno::catalog {
namespace {

// Builds catalog tables from a few hand-written command specs and compares what they return and
// write with expectations made another way. Each test picks a Shape, specsOf turns it into specs,
// and Tables derives a source, the owned tables and the CatalogTables under test from them.
// Expected values are either literals or whole entries rendered by the plain JSON and summary
// functions, so the two sides must agree byte for byte. The helpers written and indented capture
// both sides as strings, while joined and pathsOf flatten paths into readable text.
constexpr std::string_view kNewAlias[] = {"new"};
const model::ShortcutParam kGearPreset[] = {{"kind", "gear"}};
const model::CommandShortcut kMkShortcut[] = {{.Use = "mkgear", .Params = kGearPreset}};
const model::CommandShortcut kLsShortcut[] = {{.Use = "ls"}};
// The help text holds angle brackets and an ampersand, so the JSON comparisons also cover
// characters that some writers escape.
const model::ParamSpec kColor[] = {{.Name = "color", .Flag = "color", .In = "query", .ValueType = "string",
                                    .Help = "Paint <colour> & shade"}};
// Has a number with a trailing zero, an empty array, an empty object and keys out of alphabetical
// order. If the tables changed any of these on the way to JSON and the entry writer did not, the
// comparisons would differ.
constexpr std::string_view kHelloBody = R"({"name":"x","tags":[1,2.50],"nested":{"b":[],"a":{}}})";
const model::CommandExample kMakeExample[] = {{.Command = "test widgets create", .BodyShape = kHelloBody}};

// The only spec here with an alias, a parameter and an example, and the only one whose shortcut
// presets a parameter.
const model::CommandSpec kCreate = {.Group = "Widgets", .Use = "create", .Aliases = kNewAlias,
                                    .Shortcuts = kMkShortcut, .Short = "Create a widget", .Examples = kMakeExample,
                                    .OperationID = "createWidget", .Method = "POST", .PathTpl = "/widgets",
                                    .Params = kColor};
// Has no Short, which is why completion offers the bare word "list" without a tab and description.
const model::CommandSpec kList = {.Group = "Widgets", .Use = "list", .Shortcuts = kLsShortcut,
                                  .OperationID = "listWidgets", .Method = "GET", .PathTpl = "/widgets"};
// Its Use contains both "widgets" and "purge", so the search test expects it for either query, but
// only when hidden entries are asked for.
const model::CommandSpec kPurge = {.Group = "Widgets", .Use = "purge-widgets", .Short = "Purge widgets",
                                   .OperationID = "purgeWidgets", .Hidden = true, .Method = "DELETE",
                                   .PathTpl = "/widgets"};
const model::CommandSpec kTrail = {.Group = "Audit", .Use = "trail", .OperationID = "auditTrail",
                                   .Method = "GET", .PathTpl = "/audit/{widgetID}"};

// Out of catalog order on purpose; the hidden entry sits between visible ones in catalog order.
const model::CommandSpec kMixed[] = {kPurge, kTrail, kList, kCreate};

// Failure traces print the shape as a number: 0 is Mixed, 1 is Empty and 2 is HiddenOnly.
enum class Shape { Mixed, Empty, HiddenOnly };

// The returned span does not own its specs. It points at namespace-scope constants, so it stays
// valid for the whole test run.
std::span<const model::CommandSpec> specsOf(Shape shape) {
  if (shape == Shape::Empty) return {};
  // A span over the single kPurge object. Without hidden entries this shape must look just like
  // Empty, although the tables do hold a row.
  if (shape == Shape::HiddenOnly) return std::span(&kPurge, 1);
  return kMixed;
}

// Each member is initialised from the one declared above it, so the declaration order must stay:
// source, then owned, then tables. Destruction runs the other way round, which keeps the source
// and the owned tables alive for as long as the CatalogTables exists.
struct Tables {
  explicit Tables(Shape shape) : source("Test Service", specsOf(shape)) {}
  testkit::SpecListSource source;
  const OwnedCatalogTables owned = testkit::operationTables(source);
  const CatalogTables tables = owned.tables();
};

// Runs a writer against an in-memory stream and returns the text. A reported failure is recorded
// without stopping the test, so the caller's comparison still runs on whatever was written.
template <class Write>
std::string written(Write write) {
  ferno::StringOutStream out;
  EXPECT_TRUE(write(out));
  return out.str();
}

// Renders the expected JSON in the indented style, with the same non-fatal check on the returned
// status.
std::string indented(const std::function<Status(JsonWriter&)>& write) {
  JsonWriter w(JsonStyle::Indented);
  EXPECT_TRUE(write(w));
  // The tables' JSON output ends with a newline, so the expected text needs one as well.
  w.newline();
  return w.take();
}

// Joins words with single spaces: {"widgets", "create"} gives "widgets create". An empty path
// gives "", which the look-up test also uses for "not found".
std::string joined(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& word : path) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::vector<std::string> pathsOf(const std::vector<CatalogCommand>& entries) {
  std::vector<std::string> out;
  for (const CatalogCommand& entry : entries) out.push_back(joined(entry.Path));
  return out;
}

TEST(CatalogTables, EntriesSortedByPathAndHiddenOnlyOnRequest) {
  const Tables t(Shape::Mixed);
  EXPECT_EQ(pathsOf(t.tables.entries(false)),
            (std::vector<std::string>{"audit trail", "widgets create", "widgets list"}));
  EXPECT_EQ(pathsOf(t.tables.entries(true)),
            (std::vector<std::string>{"audit trail", "widgets create", "widgets list", "widgets purge-widgets"}));
}

// Runs every shape with and without hidden entries. The head is made once and copied for each run,
// so only the commands vary.
TEST(CatalogTables, ListAsTheEntries) {
  cli::Command root("test");
  AttachCapability(&root, "skill.bundle");
  const Catalog head = catalogHead(root, "vorn", "1.2.3");
  for (Shape shape : {Shape::Mixed, Shape::Empty, Shape::HiddenOnly}) {
    for (bool includeHidden : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "shape " << static_cast<int>(shape) << ", hidden " << includeHidden);
      const Tables t(shape);
      Catalog listed = head;
      // The filter keeps the order operationEntries returns, without sorting here, so the tables
      // must write their rows in that same order. Entries are moved out of the temporary vector,
      // which lives until the loop ends.
      for (CatalogCommand& entry : operationEntries(t.source))
        if (includeHidden || !entry.Hidden) listed.Commands.push_back(std::move(entry));

      EXPECT_EQ(written([&](ferno::OutStream& out) { return t.tables.writeCatalogJSON(out, head, includeHidden); }),
                indented([&](JsonWriter& w) { return writeCatalog(w, listed); }));
      // The separator goes between summaries only. The listing therefore has no trailing newline,
      // and is an empty string when nothing is listed.
      std::string summaries;
      for (const CatalogCommand& entry : listed.Commands)
        summaries += (summaries.empty() ? "" : "\n") + commandSummary(entry);
      EXPECT_EQ(written([&](ferno::OutStream& out) { return t.tables.writeListing(out, includeHidden); }), summaries);
    }
  }
}

TEST(CatalogTables, SearchFindsRankedEntriesHiddenOnlyOnRequest) {
  const Tables t(Shape::Mixed);
  using Ranked = std::vector<std::pair<std::string, int>>;
  // Reduces each match to its path and score, so that a failure shows names instead of row
  // numbers.
  auto ranked = [&](std::string_view query, bool includeHidden, int limit) {
    Ranked out;
    for (const CatalogTables::Match& match : t.tables.search(query, includeHidden, limit))
      out.emplace_back(joined(t.tables.entry(match.row)->Path), match.score);
    return out;
  };
  EXPECT_EQ(ranked("widgets", false, 20), (Ranked{{"widgets list", 90}, {"widgets create", 60}}));
  // Both entries scoring 90 come out in path order, "widgets list" before "widgets purge-widgets",
  // and the 60 follows.
  EXPECT_EQ(ranked("widgets", true, 20),
            (Ranked{{"widgets list", 90}, {"widgets purge-widgets", 90}, {"widgets create", 60}}));
  // The limit cuts after ranking: of the three matches above, only the first remains.
  EXPECT_EQ(ranked("widgets", true, 1), (Ranked{{"widgets list", 90}}));
  EXPECT_EQ(ranked("purge", false, 20), Ranked{});
  EXPECT_EQ(ranked("purge", true, 20), (Ranked{{"widgets purge-widgets", 90}}));
  EXPECT_EQ(ranked("?!", true, 20), Ranked{});
}

// The matches written as search results: each one's score and its entry, best first.
TEST(CatalogTables, SearchResultsWriteTheMatchedEntries) {
  const Tables t(Shape::Mixed);
  // What each query finds is not asserted here. Whatever search returns, including no matches at
  // all, must be rendered alike by both writers.
  const std::string_view queries[] = {"widgets", "create widget", "createWidget", "new", "mkgear", "purge",
                                      "paint shade", "colour", "widget id", "GET", "?!", "", "nothing here"};
  for (std::string_view query : queries) {
    for (bool includeHidden : {false, true}) {
      SCOPED_TRACE(::testing::Message() << query << ", hidden " << includeHidden);
      const std::vector<CatalogTables::Match> matches = t.tables.search(query, includeHidden, 20);
      std::string summaries;
      for (const CatalogTables::Match& match : matches)
        summaries += (summaries.empty() ? "" : "\n") + commandSummary(*t.tables.entry(match.row));
      EXPECT_EQ(written([&](ferno::OutStream& out) { return t.tables.writeSearchListing(out, matches); }), summaries);
      EXPECT_EQ(written([&](ferno::OutStream& out) { return t.tables.writeSearchJSON(out, matches); }),
                indented([&](JsonWriter& w) -> Status {
                  // The expected layout is an array of objects, each with "score" first and then
                  // the full entry under "command". With no matches it is an empty array.
                  w.beginArray();
                  for (const CatalogTables::Match& match : matches) {
                    w.beginObject().key("score").integer(match.score).key("command");
                    // A failed entry write is passed up, so the check in indented reports it.
                    if (auto entry = writeCatalogCommand(w, *t.tables.entry(match.row)); !entry) return entry;
                    w.endObject();
                  }
                  w.endArray();
                  return {};
                }));
    }
  }
}

// An entry is found by its path, by the alias of its last command, or by a single shortcut word;
// nothing for a group, a path that goes on past an entry, or a hidden entry unless asked.
TEST(CatalogTables, FindByPathAliasOrSingleShortcutWord) {
  const Tables t(Shape::Mixed);
  struct Case {
    std::vector<std::string> words;
    std::string visible;  // path of the entry found without hidden ones; "" for none
    std::string all;      // the same with hidden ones
  };
  const Case cases[] = {
      {{"widgets", "create"}, "widgets create", "widgets create"},
      {{"widgets", "new"}, "widgets create", "widgets create"},  // an alias names the canonical entry
      {{"mkgear"}, "widgets create", "widgets create"},          // a shortcut name alone
      {{"ls"}, "widgets list", "widgets list"},
      {{"widgets", "list"}, "widgets list", "widgets list"},
      {{"audit", "trail"}, "audit trail", "audit trail"},
      {{"widgets", "purge-widgets"}, "", "widgets purge-widgets"},
      {{"widgets", "mkgear"}, "", ""},  // two words never fall back to shortcuts
      {{"mkgear", "x"}, "", ""},
      {{"widgets"}, "", ""},  // a group has no entry
      {{"new"}, "", ""},      // an alias only in its own group
      {{"audit", "new"}, "", ""},
      {{"widgets", "create", "x"}, "", ""},
      {{"Widgets", "create"}, "", ""},  // names are case-sensitive
      {{"nosuch"}, "", ""},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    for (bool includeHidden : {false, true}) {
      SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(c.words) << ", hidden " << includeHidden);
      const auto row = t.tables.find(c.words, includeHidden);
      // The row is dereferenced only when one was found. For {"widgets", "purge-widgets"} the
      // result is "" in the first pass and "widgets purge-widgets" in the second.
      EXPECT_EQ(row ? joined(t.tables.entry(*row)->Path) : "", includeHidden ? c.all : c.visible);
    }
  }
}

TEST(CatalogTables, FoundEntryIsTheListedOne) {
  const Tables t(Shape::Mixed);
  const auto row = t.tables.find({"widgets", "new"}, false);
  // Stops the test here, because the lines below dereference the row.
  ASSERT_TRUE(row);
  const std::vector<CatalogCommand> listed = t.tables.entries(false);
  // Index 1 is "widgets create", after "audit trail". A new spec that sorts before it would shift
  // this index.
  EXPECT_EQ(indented([&](JsonWriter& w) { return writeCatalogCommand(w, *t.tables.entry(*row)); }),
            indented([&](JsonWriter& w) { return writeCatalogCommand(w, listed[1]); }));
  EXPECT_EQ(listed[1].Shortcuts.front().Params, (std::map<std::string, std::string>{{"kind", "gear"}}));
}

TEST(CatalogTables, CompleteAPathWordByWord) {
  const Tables t(Shape::Mixed);
  // "widgets" is offered once although two visible commands share it.
  EXPECT_EQ(t.tables.nextPathWords({}, false), (std::vector<std::string>{"audit", "widgets"}));
  // A word is followed by a tab and the command's Short when it has one.
  EXPECT_EQ(t.tables.nextPathWords({"widgets"}, false),
            (std::vector<std::string>{"create\tCreate a widget", "list"}));
  EXPECT_EQ(t.tables.nextPathWords({"widgets"}, true),
            (std::vector<std::string>{"create\tCreate a widget", "list", "purge-widgets\tPurge widgets"}));
  // A complete command path has no next word, and an unknown group yields an empty list too.
  EXPECT_TRUE(t.tables.nextPathWords({"widgets", "create"}, true).empty());
  EXPECT_TRUE(t.tables.nextPathWords({"nosuch"}, true).empty());
}

}  // namespace
}  // namespace ferno::catalog
