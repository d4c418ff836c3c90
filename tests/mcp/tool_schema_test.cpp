// The tools made from the program's catalog: the whole tools/list answer against a reviewed golden
// file, and the choices the filters make.
#include "mcp/tool_schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/program_catalog.h"
#include "support/json_value.h"

namespace ferno::mcp {
namespace {

// Checks the MCP tools that are made from the program's catalog. selectTools turns a filter into
// row numbers, and toolsListResult, toolName and writeTool turn those rows into JSON or names. The
// tests compare the full answer with a golden file and with a catalog rebuilt from the entries,
// then check names, filters and hints one tool at a time. Row numbers have meaning only for the
// tables they were selected from, or for tables that hold the same entries in the same order.
const catalog::CatalogTables& tables() { return *app::programCatalog(); }

// A failed selection is recorded as a test failure and then becomes an empty list, so the caller
// never dereferences an error result.
std::vector<std::size_t> select(ToolFilter filter) {
  auto rows = selectTools(tables(), filter);
  EXPECT_TRUE(rows) << rows.error().text();
  return rows ? *rows : std::vector<std::size_t>{};
}

std::vector<catalog::CatalogCommand> entries(const std::vector<std::size_t>& rows) {
  std::vector<catalog::CatalogCommand> out;
  for (std::size_t row : rows) out.push_back(*tables().entry(row));
  return out;
}

// tools/list of the whole server, indented so that a person can review it; rewritten when
// VORN_UPDATE_GOLDEN is set.
TEST(ToolsList, MatchesTheGoldenFile) {
  JsonWriter w(JsonStyle::Indented);
  ASSERT_TRUE(w.raw(toolsListResult(tables(), select({}))));
  w.newline();
  const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
  // A null pointer must stop the test here, because building a std::string from it on the next
  // line would be undefined.
  ASSERT_NE(source, nullptr);
  const std::string path = std::string(source) + "/tests/mcp/tools_list.golden.json";
  // The temporary stream closes at the end of this statement, so the new text is on disk before
  // the same path is opened for reading below.
  if (std::getenv("VORN_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary | std::ios::trunc) << w.str();
  std::ifstream in(path, std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(w.str(), golden.str()) << "tools/list changed: rerun with VORN_UPDATE_GOLDEN=1 and read the diff of " << path;
}

// The tools the program carries are the ones written from its entries: a catalog made without
// them lists the same bytes.
TEST(ToolsList, CarriedToolsAreTheEntriesTools) {
  const std::vector<std::size_t> rows = select({});
  // Each selected row must carry its text already, or the comparison below would not set carried
  // tools against newly written ones.
  for (std::size_t row : rows) EXPECT_FALSE(tables().text(tables().parts().Rows[row].Extra).empty()) << row;
  std::vector<catalog::CatalogCommand> all;
  // Every row is copied, not just the selected ones, so that the numbers in rows point at the same
  // entries in the rebuilt tables.
  for (std::size_t row = 0; row < tables().size(); ++row) all.push_back(*tables().entry(row));
  auto made = catalog::makeCatalogTables(all);
  ASSERT_TRUE(made);
  const std::string carried = toolsListResult(tables(), rows);
  EXPECT_EQ(toolsListResult(made->tables(), rows), carried);
  // Two equal but empty answers would pass the comparison above; looking for one known tool rules
  // that out.
  EXPECT_NE(carried.find(R"({"name":"keys_get_key",)"), std::string::npos);
}

TEST(ToolsList, OneToolPerOperationWithANameAgentsAccept) {
  const std::vector<std::size_t> rows = select({});
  EXPECT_EQ(rows.size(), 65u);
  const std::regex allowed("[a-zA-Z0-9_-]{1,64}");
  std::set<std::string> names;
  for (std::size_t row : rows) {
    const std::string name = toolName(tables(), row);
    EXPECT_TRUE(std::regex_match(name, allowed)) << name;
    // insert gives false in second when the name is already in the set, which is how a duplicate
    // shows up.
    EXPECT_TRUE(names.insert(name).second) << "two tools named " << name;
  }
  EXPECT_TRUE(names.contains("keys_get_key"));
}

TEST(ToolsList, Filters) {
  struct Case {
    ToolFilter filter;
    std::size_t count;
  };
  // Groups add up while ReadOnly narrows: keys gives 9 tools, policies brings that to 14, and keys
  // with ReadOnly leaves 2. An empty group list sets no limit.
  const Case cases[] = {
      {{{"keys"}, false}, 9},
      {{{"keys", "policies"}, false}, 14},
      {{{}, true}, 26},
      {{{"keys"}, true}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.filter.Groups) + (c.filter.ReadOnly ? " read-only" : ""));
    const std::vector<catalog::CatalogCommand> tools = entries(select(c.filter));
    EXPECT_EQ(tools.size(), c.count);
    for (const catalog::CatalogCommand& entry : tools) {
      if (c.filter.ReadOnly) {
        EXPECT_EQ(entry.HTTP.Method, "GET");
      }
      if (!c.filter.Groups.empty()) {
        // The group of a tool is the first element of its command path.
        EXPECT_NE(std::ranges::find(c.filter.Groups, entry.Path.front()), c.filter.Groups.end());
      }
    }
  }
  // One unknown name fails the whole selection, although keys is valid. Only the start of the
  // message is compared, so groups later in the list may change.
  auto unknown = selectTools(tables(), {{"keys", "nope"}, false});
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().text().starts_with("unknown group \"nope\" (groups: apis, batch,")) << unknown.error().text();
}

// The hints follow the method; all three are written, as a missing destructiveHint means "may destroy".
TEST(ToolsList, AnnotationsFollowTheMethod) {
  for (const catalog::CatalogCommand& entry : entries(select({}))) {
    SCOPED_TRACE(toolName(entry.Path));
    JsonWriter w(JsonStyle::Compact);
    writeTool(w, entry);
    auto tool = decodeJSON(w.str());
    ASSERT_TRUE(tool);
    const rapidjson::Value& hints = (*tool)["annotations"];
    const std::string& method = entry.HTTP.Method;
    // GET gives true, false, false in this order, DELETE gives false, true, false, PUT gives
    // false, false, true, and another method gives three times false.
    EXPECT_EQ(hints["readOnlyHint"].GetBool(), method == "GET");
    EXPECT_EQ(hints["destructiveHint"].GetBool(), method == "DELETE");
    EXPECT_EQ(hints["idempotentHint"].GetBool(), method == "PUT");
    // Every parameter is an argument under its flag's name.
    const rapidjson::Value& properties = (*tool)["inputSchema"]["properties"];
    for (const catalog::CatalogFlag& flag : entry.Flags) EXPECT_TRUE(properties.HasMember(flag.Flag.c_str())) << flag.Flag;
    // Both sides are compared as booleans, so an argument that is there without a reason fails
    // just like a missing one.
    EXPECT_EQ(properties.HasMember("body"), entry.Body.has_value());
    EXPECT_EQ(properties.HasMember("all_pages"), entry.Output.Pagination.has_value());
  }
}

}  // namespace
}  // namespace ferno::mcp
