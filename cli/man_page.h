#pragma once
// Manual pages (roff with the man macros) written from a command tree: one page per command that
// help lists, named after its command path ("vorn keys get-key" -> "vorn-keys-get-key.1"). Hidden
// and deprecated commands and flags are left out, as in help, so the pages say what help says.
#include <string>
#include <vector>

#include "cli/command.h"

namespace ferno::cli {

// One entry of a tagged list: the term in bold, then its description (plain text, not roff).
struct ManEntry {
  std::string term;
  std::string text;
};

// A section of the root's page beyond what the tree knows: "EXIT STATUS", "ENVIRONMENT", "FILES".
struct ManSection {
  std::string title;
  std::vector<ManEntry> entries;
};

struct ManPageOptions {
  std::string section = "1";
  std::string date;    // footer date, e.g. "2026-12-15"; may be empty
  std::string source;  // footer source, e.g. "vorn 0.1.0"
  std::string manual;  // header title of the manual, e.g. "Vorn Manual"
  std::vector<ManSection> rootSections;
};

struct ManPage {
  std::string fileName;  // "vorn-keys-get-key.1"
  std::string text;      // the roff source
};

// The pages of `root` and of every visible descendant, root first, then depth first in name order.
// The tree gains the framework's own --help and --version flags, as it would when printing help.
std::vector<ManPage> manPages(Command& root, const ManPageOptions& options);

}  // namespace ferno::cli
