// A prebuilt catalog answers as the catalog collected from the tree it was made from: the catalog
// JSON, the summaries and the search results, with hidden entries left out or listed on request,
// and for a tree without entries or with hidden entries only.
#include <gtest/gtest.h>
#include <sstream>

#include "catalog/catalog_json.h"
#include "catalog/catalog_tree.h"
#include "catalog/command_summary.h"
#include "catalog/prebuilt_catalog.h"
#include "catalog/search.h"
#include "support/out_stream.h"
#include "tests/catalog/catalog_tree_fixture.h"

namespace ferno::catalog {
namespace {

using testing::addOperation;

// Encodes the catalog collected from a small command tree, opens the bytes as a PrebuiltCatalog
// and checks that listing, summaries and search give the same text as BuildCatalog and
// SearchCatalog on the same tree. Tree places a chosen subset of the specs below under a root,
// prebuiltOf does the round trip, and written and indented turn the two sides into strings. Apart
// from the two counts after the search cases, expectations are computed and not stored, so both
// sides follow a change to the specs.
constexpr std::string_view kNewAlias[] = {"new"};
const model::CommandShortcut kMkShortcut[] = {{.Use = "mkgear"}};
// The angle brackets and the ampersand must come out of both writers in the same form. The queries
// "paint shade" and "colour" aim at this help text.
const model::ParamSpec kColor[] = {{.Name = "color", .Flag = "color", .In = "query", .ValueType = "string",
                                    .Help = "Paint <colour> & shade"}};
// A number with a trailing zero, keys out of alphabetical order and empty containers: details that
// parsing and rewriting the body could change on one side only.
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
// Added last although its group sorts before widgets. No flag declares widgetID; it stands only in
// the path template, for the query "widget id".
const model::CommandSpec kTrail = {.Group = "Audit", .Use = "trail", .OperationID = "auditTrail",
                                   .Method = "GET", .PathTpl = "/audit/{widgetID}"};

// HiddenOnly holds just kPurge, so its catalog has an entry and yet lists nothing unless hidden
// entries are asked for. Empty has no entry in either case.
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
    // Sits on the root and not on an operation. catalogHead and BuildCatalog are both given that
    // root, so the two listings must treat it alike.
    AttachCapability(&root, "skill.bundle");
  }
};

// Collects with hidden entries included, since they could not be listed on request later if the
// bytes lacked them. Only Commands is encoded; the head is supplied when writing. The bytes go
// into the caller's string, which must be declared before the catalog so that it outlives it.
PrebuiltCatalog prebuiltOf(const cli::Command& root, std::string& bytes) {
  auto encoded = encodePrebuiltCatalog(BuildCatalog(root, "", "", true, {}).Commands);
  EXPECT_TRUE(encoded);
  bytes = *encoded;
  auto catalog = PrebuiltCatalog::open(bytes);
  EXPECT_TRUE(catalog);
  return *catalog;
}

template <class Write>
std::string written(Write write) {
  ferno::StringOutStream out;
  EXPECT_TRUE(write(out));
  return out.str();
}

// Produces the expected side. The closing newline is part of the comparison: the prebuilt
// catalog's JSON has to end with it too.
std::string indented(const std::function<Status(JsonWriter&)>& write) {
  JsonWriter w(JsonStyle::Indented);
  EXPECT_TRUE(write(w));
  w.newline();
  return w.take();
}

TEST(PrebuiltCatalog, ListsAsTheCollectedCatalog) {
  for (Shape shape : {Shape::Mixed, Shape::Empty, Shape::HiddenOnly}) {
    for (bool includeHidden : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "shape " << static_cast<int>(shape) << ", hidden " << includeHidden);
      Tree t(shape);
      std::string bytes;
      const PrebuiltCatalog prebuilt = prebuiltOf(t.root, bytes);
      // Here the hidden filter works while collecting; the prebuilt side holds everything and
      // filters while writing.
      const Catalog collected = BuildCatalog(t.root, "vorn", "1.2.3", includeHidden, {"extra"});

      const Catalog head = catalogHead(t.root, "vorn", "1.2.3", {"extra"});
      EXPECT_EQ(written([&](ferno::OutStream& out) { return prebuilt.writeCatalogJSON(out, head, includeHidden); }),
                indented([&](JsonWriter& w) { return writeCatalog(w, collected); }));

      // Newlines stand between summaries and not after the last, so a listing without entries is
      // the empty string.
      std::string summaries;
      for (const CatalogCommand& entry : collected.Commands)
        summaries += (summaries.empty() ? "" : "\n") + commandSummary(entry);
      EXPECT_EQ(written([&](ferno::OutStream& out) { return prebuilt.writeSummaries(out, includeHidden); }), summaries);
    }
  }
}

TEST(PrebuiltCatalog, SearchesAsTheCollectedCatalog) {
  Tree t(Shape::Mixed);
  std::string bytes;
  const PrebuiltCatalog prebuilt = prebuiltOf(t.root, bytes);
  struct Case {
    std::string_view query;
    int limit;
  };
  // The queries reach different fields: "new" is an alias, "mkgear" a shortcut, "createWidget" an
  // operation id. "purge" names the hidden entry, "?!" and the empty query hold no word, and the
  // limits 1 and 0 test the cut and a value below one.
  const Case cases[] = {
      {"widgets", 20}, {"widgets", 1},   {"widgets", 0},    {"create widget", 20}, {"createWidget", 20},
      {"new", 20},     {"mkgear", 20},   {"purge", 20},     {"paint shade", 20},   {"colour", 20},
      {"widget id", 20}, {"GET", 20},    {"?!", 20},        {"", 20},              {"nothing here", 20},
  };
  for (const Case& c : cases) {
    for (bool includeHidden : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.query << ", limit " << c.limit << ", hidden " << includeHidden);
      const std::vector<SearchResult> collected = SearchCatalog(t.root, c.query, "", "", includeHidden, {}, c.limit);
      const std::vector<PrebuiltCatalog::Match> matches = prebuilt.search(c.query, includeHidden, c.limit);
      EXPECT_EQ(written([&](ferno::OutStream& out) { return prebuilt.writeSearchJSON(out, matches); }),
                indented([&](JsonWriter& w) { return writeSearchResults(w, collected); }));
      std::string summaries;
      for (const SearchResult& result : collected)
        summaries += (summaries.empty() ? "" : "\n") + commandSummary(result.Command);
      EXPECT_EQ(written([&](ferno::OutStream& out) { return prebuilt.writeSearchSummaries(out, matches); }), summaries);
    }
  }
  // The cases find something, hidden entries only on request.
  EXPECT_EQ(prebuilt.search("widgets", false, 20).size(), 2u);
  // Three operations sit in the widgets group and purge-widgets is the hidden one. The trail entry
  // does not count: its template holds widgetID, which does not contain "widgets".
  EXPECT_EQ(prebuilt.search("widgets", true, 20).size(), 3u);
}

TEST(PrebuiltCatalog, BytesThatHoldNoCatalogAreRefused) {
  Tree t(Shape::Mixed);
  std::string bytes;
  prebuiltOf(t.root, bytes);
  // The intact bytes must open first, so that the refusals below can only come from the damage.
  EXPECT_TRUE(PrebuiltCatalog::open(bytes));
  EXPECT_FALSE(PrebuiltCatalog::open(""));
  EXPECT_FALSE(PrebuiltCatalog::open(std::string_view(bytes).substr(0, 12)));
  // Losing just the last byte is enough for a refusal, so a readable start does not suffice.
  EXPECT_FALSE(PrebuiltCatalog::open(std::string_view(bytes).substr(0, bytes.size() - 1)));
  // The copy keeps its full length, so this refusal has to come from the count and not from
  // missing bytes.
  std::string huge = bytes;
  huge[3] = '\x7f';  // an entry count far beyond the index
  EXPECT_FALSE(PrebuiltCatalog::open(huge));
}

}  // namespace
}  // namespace ferno::catalog
