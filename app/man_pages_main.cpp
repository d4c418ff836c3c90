// Build-time tool: writes the manual pages of the program's own command tree, built exactly as the
// program builds it, so the pages cannot drift from the commands.
//   vorn-man-pages <folder> <version>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/man_page.h"
#include "config/embedded_manifest.h"
#include "ferno/app.h"
#include "ferno/man_sections.h"
#include "ferno/version.h"
#include "generated/modules.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vorn-man-pages <folder> <version>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  auto manifest = ferno::config::Load(ferno::config::kEmbeddedManifest);
  if (!manifest) {
    std::cerr << "vorn-man-pages: " << manifest.error().text() << '\n';
    return 1;
  }
  std::unique_ptr<ferno::cli::Command> root = ferno::NewApp(*manifest);
  if (ferno::Status mounted = ferno::generated::MountModules(*root); !mounted) {
    std::cerr << "vorn-man-pages: " << mounted.error().text() << '\n';
    return 1;
  }

  const std::string name = (*manifest)->CLI.Name;
  ferno::cli::ManPageOptions options;
  options.source = name + " " + argv[2];
  options.manual = "User Commands";
  // The commit date, so a rebuild of the same commit writes the same pages.
  const std::string date = ferno::VersionInfo().date;
  if (date != "unknown") options.date = date.substr(0, 10);
  options.rootSections = ferno::programManSections(**manifest);

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const ferno::cli::ManPage& page : ferno::cli::manPages(*root, options)) {
    std::ofstream out(folder / page.fileName, std::ios::binary);
    out << page.text;
    if (!out.flush()) {
      std::cerr << "vorn-man-pages: cannot write " << (folder / page.fileName).string() << '\n';
      return 1;
    }
  }
  return 0;
}
