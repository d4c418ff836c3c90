#pragma once
// Manual pages (roff with the man macros) written from a command tree: one page per command that
// help lists, named after its command path ("vorn keys get-key" -> "vorn-keys-get-key.1"). Hidden
// and deprecated commands and flags are left out, as in help, so the pages say what help says. The
// synopsis names a command's required flags.
#include <functional>
#include <string>
#include <vector>

#include "cli/command.h"

namespace ferno::cli {

// One entry of a tagged list: the term in bold, then its description (plain text, not roff).
struct ManEntry {
  std::string term;
  std::string text;
};

// A section of a page beyond what the tree knows ("EXIT STATUS" on the root's, "REQUEST BODY" on an
// operation's): paragraphs of plain text (blank lines between them; indented lines, such as
// commands, kept as they are), then a tagged list.
struct ManSection {
  std::string title;
  std::string text;
  std::vector<ManEntry> entries;
};

struct ManPageOptions {
  std::string section = "1";
  std::string date;    // footer date, e.g. "2026-12-15"; may be empty
  std::string source;  // footer source, e.g. "vorn 0.1.0"
  std::string manual;  // header title of the manual, e.g. "Vorn Manual"
  // The sections a command's page adds after its options, in order. A section titled "Examples"
  // takes the command's own example text first.
  std::function<std::vector<ManSection>(const Command&)> sections;
};

struct ManPage {
  std::string fileName;  // "vorn-keys-get-key.1"
  std::string text;      // the roff source
};

// The pages of `root` and of every visible descendant, root first, then depth first in name order.
// The tree gains the framework's own --help and --version flags, as it would when printing help.
std::vector<ManPage> manPages(Command& root, const ManPageOptions& options);

}  // namespace ferno::cli
