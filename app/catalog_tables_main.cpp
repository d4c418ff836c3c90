// Build-time tool, the first stage of the build: makes the agent catalog's tables from the
// generated module's operations, with the one entry builder the catalog has, and writes them as a
// C++ source of constant tables that the program carries (catalog/catalog_tables.h), each row with
// its MCP tool (mcp/tool_schema.h).
//   vorn-catalog-tables <source.cpp>
// The source is rewritten only when its text changes, so an unchanged catalog recompiles nothing.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "catalog/catalog_command.h"
#include "catalog/catalog_tables.h"
#include "cli/command.h"
#include "generated/vorn_tables.h"
#include "mcp/tool_schema.h"
#include "support/cpp_literal.h"

namespace {

using ferno::Range;
using ferno::TextRef;

std::string ref(TextRef at) { return "{" + std::to_string(at.Offset) + ", " + std::to_string(at.Size) + "}"; }
std::string range(Range r) { return "{" + std::to_string(r.First) + ", " + std::to_string(r.Count) + "}"; }

// The text as C++ string literals of at most kLineBytes bytes each, one per line.
std::string literalLines(std::string_view bytes) {
  constexpr std::size_t kLineBytes = 96;
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += kLineBytes) {
    out += "    ";
    out += ferno::cppStringLiteral(bytes.substr(at, kLineBytes));
    out += '\n';
  }
  return out;
}

std::string source(const ferno::catalog::OwnedCatalogTables& t) {
  std::string rows, words;
  for (const ferno::catalog::CatalogRow& row : t.rows)
    rows += "    {" + ref(row.Json) + ", " + ref(row.Listing) + ", " + ref(row.Summary) + ", " + ref(row.Search) + ", " +
            range(row.Path) + ", " + range(row.Aliases) + ", " + range(row.Shortcuts) + ", " +
            (row.Hidden ? "true" : "false") + ", " + ref(row.Method) + ", " + ref(row.Extra) + "},\n";
  for (const TextRef& word : t.words) words += "    " + ref(word) + ",\n";
  // An array cannot be empty.
  if (rows.empty()) rows = "    {},\n";
  if (words.empty()) words = "    {},\n";
  return "// Generated at build time by vorn-catalog-tables from the generated module; do not edit.\n"
         "#include \"app/program_catalog.h\"\n"
         "\n"
         "namespace ferno::app {\n"
         "namespace {\n"
         "\n"
         "using catalog::CatalogRow;\n"
         "\n"
         "constexpr char kText[] =\n" +
         literalLines(t.text) +
         "    \"\";\n"
         "constexpr CatalogRow kRows[] = {\n" +
         rows +
         "};\n"
         "constexpr TextRef kWords[] = {\n" +
         words +
         "};\n"
         "constexpr catalog::CatalogTables kTables({std::string_view(kText, sizeof kText - 1),\n"
         "                                          std::span(kRows, " + std::to_string(t.rows.size()) + "),\n"
         "                                          std::span(kWords, " + std::to_string(t.words.size()) + "),\n"
         "                                          " + ref(t.jsonSection) + ", " + ref(t.listingSection) + ", " +
         (t.anyHidden ? "true" : "false") + "});\n"
         "\n"
         "}  // namespace\n"
         "\n"
         "const catalog::CatalogTables* programCatalog() { return &kTables; }\n"
         "\n"
         "}  // namespace ferno::app\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vorn-catalog-tables <source.cpp>\n";
    return 2;
  }
  const std::vector<ferno::catalog::CatalogCommand> entries =
      ferno::catalog::operationEntries(ferno::generated::TableSource(ferno::generated::VornTables()));
  // Each row also carries the entry's tool as the MCP server lists it.
  auto tables = ferno::catalog::makeCatalogTables(entries, ferno::mcp::toolJSON);
  if (!tables) {
    std::cerr << "vorn-catalog-tables: " << tables.error().text() << '\n';
    return 1;
  }

  const std::string text = source(*tables);
  std::ifstream old(argv[1], std::ios::binary);
  std::ostringstream oldText;
  oldText << old.rdbuf();
  if (old && oldText.str() == text) return 0;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) {
    std::cerr << "vorn-catalog-tables: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
