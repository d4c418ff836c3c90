// Ranked search: word splitting, the weight table, the strong/matched rule, the exact bonus, the
// order of results and the limit.
#include <gtest/gtest.h>

#include <deque>

#include "catalog/catalog_tables.h"
#include "catalog/search.h"
#include "tests/testkit/spec_list_source.h"

namespace ferno::catalog {
namespace {

// Checks search from its smallest step upwards: text is split into words, one word is scored
// against one field, and whole queries are ranked over tables built from specs. The search helper
// builds new tables for each query and returns plain pairs of path and score. The specs are worded
// so that a query word hits few, known fields; a changed name, help text or path in them can
// change the expected scores.
TEST(NormalizeSearchText, SplitsWordsAndCamelCase) {
  // Runs of separators become one space and vanish at the ends, so "  --Foo__bar!! " gives "foo
  // bar". A capital starts a new word after a lower-case letter or a digit, as in page2Api, but
  // not after another capital, so APIKey stays one word.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"listApis", "list apis"},     {"list_apis", "list apis"},   {"list apis", "list apis"},
      {"createApi", "create api"},   {"page2Api", "page2 api"},    {"APIKey", "apikey"},
      {"v2API", "v2 api"},           {"  --Foo__bar!! ", "foo bar"}, {"ÄpfelBaum", "äpfel baum"},
      {"日本語テキスト", "日本語テキスト"}, {"?!", ""},                   {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(normalizeSearchText(text), expected);
  }
  EXPECT_EQ(searchTokens("listApis"), (std::vector<std::string>{"list", "apis"}));
  EXPECT_EQ(searchTokens("list_apis"), searchTokens("list apis"));
  EXPECT_TRUE(searchTokens("-- ?").empty());
}

TEST(ScoreField, WordInsideTheFieldOrItsNormalisation) {
  auto score = [](std::string_view field, std::string_view word, int weight) {
    const std::string normalized = normalizeSearchText(field);
    return scoreField(searchText{field, normalized}, word, weight);
  };
  // "listapis" is its own normalisation, so the word is in both forms, yet the weight counts once:
  // 90, not 180.
  EXPECT_EQ(score("listapis", "apis", 90), 90);
  EXPECT_EQ(score("list-apis", "list apis", 80), 80);  // only the normalisation holds it
  EXPECT_EQ(score("list-apis", "keys", 80), 0);
}

constexpr std::string_view kApiIDHelp = "The API ID. (path, required)";
const model::ParamSpec kApiID[] = {
    {.Name = "apiID", .Flag = "api-id", .In = "path", .ValueType = "string", .Help = kApiIDHelp, .Required = true}};
const model::ParamSpec kSpeed[] = {
    {.Name = "rpm", .Flag = "rpm", .In = "query", .ValueType = "int64", .Help = "Turns per minute, zebra or quokka."}};
const model::CommandShortcut kWhirl[] = {{.Use = "whirl"}};

const model::CommandSpec kListApis = {.Group = "APIs", .Use = "list-apis", .Short = "List API definitions",
                                      .OperationID = "listApis", .Method = "GET", .PathTpl = "/vorn/apis"};
const model::CommandSpec kGetApi = {.Group = "APIs", .Use = "get-api", .Short = "Get an API definition",
                                    .OperationID = "getApi", .Method = "GET", .PathTpl = "/vorn/apis/{apiID}",
                                    .Params = kApiID};
// The operation id contains "apis", so this entry would show up for "list apis" if the hidden
// filter failed.
const model::CommandSpec kPurgeApis = {.Group = "APIs", .Use = "purge-apis", .OperationID = "purgeApis",
                                       .Hidden = true, .Method = "DELETE", .PathTpl = "/vorn/apis"};
// Name, operation id, shortcut and help share no word, so "whirl" and "zebra" each reach a single
// field of this entry.
const model::CommandSpec kSpin = {.Group = "Widgets", .Use = "spin", .Shortcuts = kWhirl, .Short = "Spin a thing",
                                  .OperationID = "rotateThing", .Method = "GET", .PathTpl = "/t", .Params = kSpeed};
// Has the same method and the same leading word as kDeleteZeta, so the two tie and only the path
// can order them.
const model::CommandSpec kDeleteAlpha = {.Group = "Alpha", .Use = "delete-alpha", .OperationID = "deleteAlpha",
                                         .Method = "POST", .PathTpl = "/x"};
const model::CommandSpec kDeleteZeta = {.Group = "Zeta", .Use = "delete-zeta", .OperationID = "deleteZeta",
                                        .Method = "POST", .PathTpl = "/y"};

// Out of path order on purpose.
const model::CommandSpec kSearchSpecs[] = {kDeleteZeta, kSpin, kGetApi, kListApis, kPurgeApis, kDeleteAlpha};

using Ranked = std::vector<std::pair<std::string, int>>;

// Searches without hidden entries. A match holds a row index; the row's Path leads to the words,
// which are joined with spaces. They are copied into strings, so the result does not depend on the
// tables, which end with this function.
Ranked search(std::span<const model::CommandSpec> specs, std::string_view query, int limit = 20) {
  const OwnedCatalogTables owned = testkit::operationTables(testkit::SpecListSource("Test Service", specs));
  const CatalogTables tables = owned.tables();
  Ranked out;
  for (const CatalogTables::Match& match : tables.search(query, false, limit)) {
    std::string path;
    for (const TextRef& word : tables.words(tables.parts().Rows[match.row].Path))
      path += (path.empty() ? "" : " ") + std::string(tables.text(word));
    out.emplace_back(path, match.score);
  }
  return out;
}

TEST(CatalogSearch, QueriesRankAsExpected) {
  struct Case {
    std::string_view query;
    Ranked expected;
  };
  // Each query word adds the weight of its best field. For "list apis" the operation id gives 90 +
  // 90 and the exact name 100 more, 280 in all; get-api gets 60 because "apis" starts its path.
  // For "get", getApi scores 90 and its method adds nothing, while list-apis and spin match by
  // method alone and drop out. "post delete" is 30 + 90.
  const Case cases[] = {
      // Both words hit the operation id (90 each) and the normalised query equals the normalised name.
      {"list apis", {{"apis list-apis", 280}, {"apis get-api", 60}}},
      {"listApis", {{"apis list-apis", 280}, {"apis get-api", 60}}},
      {"list_apis", {{"apis list-apis", 280}, {"apis get-api", 60}}},
      // One weak word (a flag's help) is not enough; two are.
      {"zebra", {}},
      {"zebra quokka", {{"widgets spin", 20}}},
      // The start of a path element counts, its middle does not.
      {"widg", {{"widgets spin", 60}}},
      {"dget", {}},
      // Equal scores come out in path order.
      {"delete", {{"alpha delete-alpha", 90}, {"zeta delete-zeta", 90}}},
      // A shortcut name: 80 plus the exact bonus.
      {"whirl", {{"widgets spin", 180}}},
      {"get", {{"apis get-api", 90}}},
      // A method alone is a weak field.
      {"post", {}},
      {"post delete", {{"alpha delete-alpha", 120}, {"zeta delete-zeta", 120}}},
      // "id" only in the path template (45): strong enough beside a word of the operation id.
      {"api-id", {{"apis get-api", 135}, {"apis list-apis", 90}}},
      // Hidden entries never appear.
      {"purge", {}},
      {"?! --", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(search(kSearchSpecs, c.query), c.expected);
  }
}

TEST(CatalogSearch, LimitBelowOneMeansTwenty) {
  // A deque keeps references to its elements valid when it grows. In a vector the second
  // emplace_back below could move the string that use refers to.
  std::deque<std::string> storage;
  std::vector<model::CommandSpec> specs;
  for (int i = 0; i < 25; ++i) {
    // Starting at 100 gives each number three digits, so text order and numeric order agree.
    const std::string& use = storage.emplace_back("bulk-" + std::to_string(100 + i));
    const std::string& id = storage.emplace_back("bulk" + std::to_string(100 + i));
    specs.push_back(model::CommandSpec{.Group = "Bulk", .Use = use, .OperationID = id, .Method = "GET", .PathTpl = "/b"});
  }
  // With 25 matching entries, a result of 20 can be told apart from both "none" and "no limit".
  EXPECT_EQ(search(specs, "bulk", 0).size(), 20u);
  EXPECT_EQ(search(specs, "bulk", -3).size(), 20u);
  EXPECT_EQ(search(specs, "bulk", 30).size(), 25u);
  // All entries score 90, so the cut must come after the ordering by path to leave the two lowest
  // names.
  const Ranked first = search(specs, "bulk", 2);
  EXPECT_EQ(first, (Ranked{{"bulk bulk-100", 90}, {"bulk bulk-101", 90}}));
}

}  // namespace
}  // namespace ferno::catalog
