// The catalog of this build's module: every entry's fixed facts, and complete entries compared byte
// for byte with fixture files.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "catalog/catalog_json_write.h"
#include "catalog/catalog_command.h"
#include "generated/module_tables.h"
#include "generated/vorn_tables.h"
#include "support/out_stream.h"

namespace ferno::catalog {
namespace {

// Builds catalog entries from the generated Vorn tables, checks the facts that hold for each of
// them, and compares five chosen entries with stored JSON text. moduleEntries returns a fresh
// vector on each call, so the tests share no state. The expected text comes from below
// VORN_TEST_SOURCE_DIR, or from below the working directory when that variable is unset.
std::string fixture(const std::string& name) {
  const char* dir = std::getenv("VORN_TEST_SOURCE_DIR");
  // Binary mode keeps the stored line ends. A file that can't be opened fails the check but
  // doesn't stop the test, and the returned text is then empty.
  std::ifstream in(std::string(dir ? dir : ".") + "/tests/catalog/fixtures/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<CatalogCommand> moduleEntries(bool includeHidden) {
  std::vector<CatalogCommand> entries = operationEntries(generated::TableSource(generated::VornTables()));
  // Removal keeps the order of the remaining entries, so the sort check still sees the order
  // operationEntries produced.
  std::erase_if(entries, [&](const CatalogCommand& e) { return !includeHidden && e.Hidden; });
  return entries;
}

TEST(ModuleCatalog, SixtyFiveSortedOperationEntriesRequiringCredentials) {
  const std::vector<CatalogCommand> entries = moduleEntries(false);
  ASSERT_EQ(entries.size(), 65u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CatalogCommand& entry = entries[i];
    SCOPED_TRACE(entry.Use);
    EXPECT_EQ(entry.Kind, "operation");
    EXPECT_EQ(entry.Service, "Vorn Gateway API");
    EXPECT_TRUE(entry.Auth.Required);
    EXPECT_EQ(entry.Path.size(), 2u);
    EXPECT_EQ(entry.Path.back(), entry.Use);
    if (i > 0) {
      // Comparing neighbours covers the whole list; the first entry has no predecessor.
      EXPECT_TRUE(pathLess(entries[i - 1].Path, entry.Path));
    }
  }
  // The same count with the filter off shows that no entry is hidden.
  EXPECT_EQ(moduleEntries(true).size(), 65u);
}

TEST(ModuleCatalog, CompleteEntriesMatchTheirFixtures) {
  const std::vector<CatalogCommand> entries = moduleEntries(false);
  struct Case {
    std::vector<std::string> path;
    std::string file;
  };
  const Case cases[] = {
      {{"oauth", "get-o-auth-client-tokens"}, "get_o_auth_client_tokens.json"},  // path and query flags, paging
      {{"certs", "list-certs"}, "list_certs.json"},                              // query flags with enum
      {{"policies", "add-policy"}, "add_policy.json"},                           // JSON body schema
      {{"certs", "add-cert"}, "add_cert.json"},                                  // text/plain body
      {{"apis", "list-apis"}, "list_apis.json"},                                 // no parameters: "flags": []
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto entry = std::find_if(entries.begin(), entries.end(), [&](const CatalogCommand& e) { return e.Path == c.path; });
    // Stops here when the path is missing, because the end iterator must not be dereferenced
    // below.
    ASSERT_NE(entry, entries.end());
    JsonWriter w(JsonStyle::Indented);
    ASSERT_TRUE(writeCatalogCommand(w, *entry));
    // Added before the comparison, so the fixture files have to end the same way.
    w.newline();
    EXPECT_EQ(w.str(), fixture(c.file));
  }
}

}  // namespace
}  // namespace ferno::catalog
