// Build-time tool: writes the manual pages of the program's own command tree, built exactly as the
// program builds it, so the pages cannot drift from the commands.
//   vorn-man-pages <folder> <version>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "app/program_tree.h"
#include "catalog/catalog_command.h"
#include "cli/man_page.h"
#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "ferno/man_sections.h"
#include "ferno/version.h"
#include "generated/module_tables.h"
#include "generated/vorn_tables.h"
#include "support/text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vorn-man-pages <folder> <version>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  auto root = ferno::app::buildProgramTree();
  if (!root) {
    std::cerr << "vorn-man-pages: " << root.error().text() << '\n';
    return 1;
  }
  const std::shared_ptr<ferno::config::Manifest> manifest = ferno::config::embeddedManifest();

  const std::string name = manifest->CLI.Name;
  ferno::cli::ManPageOptions options;
  options.source = name + " " + argv[2];
  options.manual = "User Commands";
  // The commit date, so a rebuild of the same commit writes the same pages.
  const std::string date = ferno::VersionInfo(ferno::BuildStrings{}).date;
  if (date != "unknown") options.date = date.substr(0, 10);
  // An operation's page tells its body and an example from its catalog entry.
  const std::vector<ferno::catalog::CatalogCommand> entries =
      ferno::catalog::operationEntries(ferno::generated::TableSource(ferno::generated::VornTables()));
  std::map<std::string, const ferno::catalog::CatalogCommand*> operations;
  for (const ferno::catalog::CatalogCommand& entry : entries)
    if (entry.Kind == ferno::catalog::kKindOperation && !entry.Hidden) operations.emplace(name + " " + ferno::joinStrings(entry.Path, " "), &entry);
  const std::vector<ferno::cli::ManSection> rootSections = ferno::programManSections(*manifest);
  options.sections = [&](const ferno::cli::Command& cmd) -> std::vector<ferno::cli::ManSection> {
    if (cmd.parent() == nullptr) return rootSections;
    auto found = operations.find(cmd.commandPath());
    if (found == operations.end()) return {};
    return ferno::operationManSections(*found->second, name);
  };

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const ferno::cli::ManPage& page : ferno::cli::manPages(**root, options)) {
    std::ofstream out(folder / page.fileName, std::ios::binary);
    out << page.text;
    if (!out.flush()) {
      std::cerr << "vorn-man-pages: cannot write " << (folder / page.fileName).string() << '\n';
      return 1;
    }
  }
  return 0;
}
