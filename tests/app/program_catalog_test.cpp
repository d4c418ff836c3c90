// The catalog tables the program carries, made by the build's first stage from the generated module,
// against tables made at run time from the module's operations: the same tables, and every form of
// `commands`, `show`, `search` and the completion of `commands show` written the same.
#include <gtest/gtest.h>
#include <sstream>

#include "app/program_catalog.h"
#include "catalog/catalog_command.h"
#include "catalog/catalog_tables.h"
#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "generated/modules.h"
#include "mcp/tool_schema.h"
#include "support/in_stream.h"
#include "support/out_stream.h"
#include "tests/testkit/broken_streams.h"
#include "tests/testkit/module_catalog.h"

namespace ferno::app {
namespace {

// What one run leaves behind. The tests compare these fields between a run on the carried tables
// and a run on tables made live.
struct Outcome {
  int status;
  std::string out, err;
};

// The module's entries as the build stage makes them, made again here.
std::vector<catalog::CatalogCommand> moduleEntries() {
  // Fresh entries on each call, read straight from the generated tables, so they can't share a
  // mistake with the catalog fixed at build time.
  return catalog::operationEntries(generated::TableSource(generated::VornTables()));
}

// The program's factory carries its catalog, or tables made now from the module's operations.
enum class Catalog { Carried, Live };

// The two kinds of factory differ in nothing but where Catalog comes from, so a difference in
// output can only come from the tables. The empty input is static because the factory is returned
// and may be used after this function ends.
std::shared_ptr<Factory> programFactory(Catalog catalog, OutStream& out, OutStream& err) {
  auto manifest = config::Load(config::kEmbeddedManifest);
  EXPECT_TRUE(manifest);
  static StringInStream noInput;
  auto f = runtime::newFactory(*manifest, out, err, noInput);
  f->Catalog = catalog == Catalog::Carried ? programCatalog : testkit::moduleCatalogTables;
  f->Mount = generated::MountModules;
  return f;
}

// Runs the program once on a new factory. With `badOutput` the string stream is never handed over,
// so `out` comes back empty, while `err` is still captured and can be checked.
Outcome runVorn(Catalog catalog, std::vector<std::string> args, bool badOutput = false) {
  StringOutStream kept, err;
  testkit::BrokenOutput broken;
  // The cast gives both arms of the conditional the type OutStream, so the reference binds to the
  // chosen stream itself.
  OutStream& out = badOutput ? static_cast<OutStream&>(broken) : kept;
  const int status = run(programFactory(catalog, out, err), std::move(args));
  return {status, kept.str(), err.str()};
}

// Compares the tables part by part: first the shared text, then the spans of each row, then the
// search words. Equal spans mean equal content only because the text they point into was compared
// first.
TEST(ProgramCatalog, IsTheCatalogOfTheModule) {
  const std::vector<catalog::CatalogCommand> live = moduleEntries();
  // Pins the number of entries, which also rules out two empty catalogs agreeing. A module change
  // that adds or drops an entry needs this count and the one below changed.
  ASSERT_EQ(live.size(), 65u);
  // The program's tables carry each entry's MCP tool too.
  auto made = catalog::makeCatalogTables(live, mcp::toolJSON);
  ASSERT_TRUE(made);
  const catalog::CatalogTables& carried = *programCatalog();
  EXPECT_EQ(carried.size(), 65u);
  const auto& p = carried.parts();
  // Tested as a boolean so that a mismatch doesn't print both texts in full.
  EXPECT_TRUE(p.Text == made->text) << "the catalog made at build time is stale";
  // Has to stop the test on a mismatch, since the loop uses one index for both row lists.
  ASSERT_EQ(p.Rows.size(), made->rows.size());
  for (std::size_t i = 0; i < p.Rows.size(); ++i) {
    SCOPED_TRACE(i);
    const catalog::CatalogRow &a = p.Rows[i], &b = made->rows[i];
    // Pointers to members let one loop body check the offset and size of all six spans, and a new
    // span in the row has to be added here by hand.
    for (auto part : {&catalog::CatalogRow::Json, &catalog::CatalogRow::Listing, &catalog::CatalogRow::Summary,
                      &catalog::CatalogRow::Search, &catalog::CatalogRow::Method, &catalog::CatalogRow::Extra}) {
      EXPECT_EQ((a.*part).Offset, (b.*part).Offset);
      EXPECT_EQ((a.*part).Size, (b.*part).Size);
    }
    EXPECT_EQ(a.Hidden, b.Hidden);
  }
  ASSERT_EQ(p.Words.size(), made->words.size());
  // Words are compared by the characters they stand for, so their offsets may differ.
  for (std::size_t i = 0; i < p.Words.size(); ++i) EXPECT_EQ(textAt(p.Text, p.Words[i]), textAt(made->text, made->words[i]));
}

// Runs each command line on both kinds of tables and expects the same status, output and error
// text. No expected text is given per case, so a case proves agreement, not correctness; the two
// checks after the loop tie the carried side to real content.
TEST(ProgramCatalog, CommandsAndSearchWriteWhatTablesMadeNowGive) {
  const std::vector<std::vector<std::string>> cases = {
      {"commands", "--json"},
      {"commands", "--json", "--include-hidden"},
      {"commands"},
      {"commands", "--include-hidden"},
      {"commands", "show", "keys", "get-key", "--json"},
      {"commands", "show", "keys", "get-key"},
      {"commands", "show", "apis", "create-api"},
      {"commands", "show", "keys"},
      {"commands", "show", "keys", "nope", "--include-hidden"},
      {"__complete", "commands", "show", ""},
      {"__complete", "commands", "show", "k"},
      {"__complete", "commands", "show", "keys", ""},
      {"__complete", "commands", "show", "keys", "get-key", ""},
      {"search", "keys"},
      {"search", "keys", "--json"},
      {"search", "create", "api", "--json"},
      {"search", "listApis", "--limit", "1", "--json"},
      {"search", "list_apis"},
      {"search", "key", "--limit", "0", "--json"},
      {"search", "key", "--limit", "-2"},
      {"search", "a", "--limit", "1000", "--json"},
      {"search", "policies get-policy"},
      {"search", "rotate", "oauth", "client", "secret", "--json"},
      {"search", "ÄPFEL Keys", "--json"},
      {"search", "?!", "--json"},
      {"search", "?!"},
      {"search", "nosuchword", "--json"},
      {"search", "nosuchword"},
      {"search", "--json"},
      {"search", "keys", "--limit", "x"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome carried = runVorn(Catalog::Carried, args);
    const Outcome live = runVorn(Catalog::Live, args);
    EXPECT_EQ(carried.status, live.status);
    // On a mismatch only the first 2000 characters are shown, as the full listing runs to more
    // than 100000.
    EXPECT_TRUE(carried.out == live.out) << carried.out.substr(0, 2000);
    EXPECT_EQ(carried.err, live.err);
  }
  // The strong cases are not empty answers that would agree trivially.
  EXPECT_GT(runVorn(Catalog::Carried, {"commands", "--json"}).out.size(), 100000u);
  EXPECT_NE(runVorn(Catalog::Carried, {"search", "keys"}).out.find("keys list-keys\n"), std::string::npos);
}

// Covers the JSON and the plain form of both commands, since each must report a failed write. Only
// the start of the message is fixed; what follows is left to the stream.
TEST(ProgramCatalog, AFailingOutputStreamIsTheError) {
  for (std::vector<std::string> args : {std::vector<std::string>{"commands", "--json"},
                                        std::vector<std::string>{"commands"},
                                        std::vector<std::string>{"search", "keys", "--json"},
                                        std::vector<std::string>{"search", "keys"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome r = runVorn(Catalog::Carried, args, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: write output: ")) << r.err;
  }
}

}  // namespace
}  // namespace ferno::app
