// Build-time tool, the first stage of the program: makes the agent catalog of the program's command
// tree, built exactly as the program builds it, and writes it as a C++ source that the program
// carries in its read-only data (catalog/prebuilt_catalog.h).
//   vorn-catalog-data <source.cpp>
// The source is rewritten only when its text changes, so an unchanged catalog recompiles nothing.
#include <fstream>
#include <iostream>
#include <sstream>

#include "catalog/catalog_tree.h"
#include "catalog/prebuilt_catalog.h"
#include "app/program_tree.h"
#include "support/cpp_literal.h"

namespace {

// The bytes as C++ string literals of at most kLineBytes bytes each, one per line.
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

std::string source(std::string_view bytes) {
  return "// Generated at build time by vorn-catalog-data from the program's command tree; do not edit.\n"
         "#include \"app/prebuilt_catalog_data.h\"\n"
         "\n"
         "namespace {\n"
         "constexpr char kData[] =\n" +
         literalLines(bytes) +
         "    \"\";\n"
         "}  // namespace\n"
         "\n"
         "namespace ferno::app {\n"
         "std::string_view prebuiltCatalogData() { return std::string_view(kData, sizeof kData - 1); }\n"
         "}  // namespace ferno::app\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vorn-catalog-data <source.cpp>\n";
    return 2;
  }
  auto root = ferno::app::buildProgramTree();
  if (!root) {
    std::cerr << "vorn-catalog-data: " << root.error().text() << '\n';
    return 1;
  }
  // Every entry, hidden ones included; the program picks what each command lists.
  const ferno::catalog::Catalog all = ferno::catalog::BuildCatalog(**root, "", "", true, {});
  ferno::Result<std::string> bytes = ferno::catalog::encodePrebuiltCatalog(all.Commands);
  if (!bytes) {
    std::cerr << "vorn-catalog-data: " << bytes.error().text() << '\n';
    return 1;
  }

  const std::string text = source(*bytes);
  std::ifstream old(argv[1], std::ios::binary);
  std::ostringstream oldText;
  oldText << old.rdbuf();
  if (old && oldText.str() == text) return 0;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) {
    std::cerr << "vorn-catalog-data: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
