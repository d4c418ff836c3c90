#include "cli/man_page.h"

#include <fmt/format.h>

#include <algorithm>

#include "cli/builtins.h"
#include "cli/flag_usages.h"
#include "support/text.h"
#include "support/utf8.h"

namespace ferno::cli {

namespace {

// Text made safe for roff: backslashes, hyphens and quotes spelled so they print as typed (and copy
// back into a shell), and every non-ASCII character named by its code point, so the page does not
// depend on the reader's input encoding.
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // A whole UTF-8 sequence becomes one escape: the two bytes of U+00E9 give \[u00E9]. The
      // index moves by d.size, so the loop relies on decode consuming at least one byte, even for
      // malformed input.
      const utf8::Decoded d = utf8::decode(text, i);
      out += fmt::format("\\[u{:04X}]", static_cast<std::uint32_t>(d.rune));
      i += d.size;
      continue;
    }
    switch (c) {
      case '\\': out += "\\e"; break;
      case '-': out += "\\-"; break;
      case '\'': out += "\\(aq"; break;
      case '`': out += "\\(ga"; break;
      case '"': out += "\\(dq"; break;
      case '\t': out += ' '; break;
      default: out.push_back(static_cast<char>(c));
    }
    ++i;
  }
  return out;
}

// One input line of roff; a line starting with '.' or the no-break control "'" would be a request.
std::string textLine(std::string_view line) {
  std::string out = escape(line);
  // \& prints nothing but takes the first column, so ".env" becomes "\&.env" and is read as text
  // instead of a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out + "\n";
}

std::string rightTrimmed(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  return std::string(line);
}

// A help text as roff: blank lines separate paragraphs, prose lines are filled, and indented lines
// (command columns, examples) keep their layout.
std::string paragraphs(std::string_view text) {
  // Two states carry over between lines: noFill is true while a .nf is open, and pendingBreak
  // records blank lines not yet turned into a .PP.
  std::string out;
  bool noFill = false;
  bool pendingBreak = false;
  for (std::string_view raw : splitString(text, "\n")) {
    const std::string line = rightTrimmed(raw);
    if (line.empty()) {
      // Blank lines before the first text are ignored, and a run of them later yields a single
      // break. Blank lines at the end leave nothing behind, since the break is written only when
      // another line follows.
      pendingBreak = !out.empty();
      continue;
    }
    // Only a leading space counts as indentation; a line that starts with a tab is treated as
    // prose.
    const bool indented = line[0] == ' ';
    // An open block is closed before .PP is written, even if the next line is indented too; that
    // line then opens a new block below. This keeps the paragraph break outside no-fill mode.
    if (noFill && (!indented || pendingBreak)) {
      out += ".fi\n";
      noFill = false;
    }
    if (pendingBreak) out += ".PP\n";
    pendingBreak = false;
    if (indented && !noFill) {
      out += ".nf\n";
      noFill = true;
    }
    out += textLine(line);
  }
  // Without this, a text ending in an indented line would leave the following sections unfilled.
  if (noFill) out += ".fi\n";
  return out;
}

// Lines kept as they are (an example's commands), each made safe for roff.
std::string verbatim(std::string_view text) {
  std::string out;
  for (std::string_view line : splitString(text, "\n")) out += textLine(rightTrimmed(line));
  return out;
}

// Used for the file names as well as the SEE ALSO entries, so references match the pages written.
std::string pageName(const Command& cmd) { return replaceAll(cmd.commandPath(), " ", "-"); }

// collect recurses over the same list that page uses for COMMANDS and SEE ALSO, so each child
// named there also gets a page.
std::vector<Command*> visibleChildren(const Command& cmd) {
  std::vector<Command*> out;
  for (Command* child : cmd.commands())
    if (child->isAvailable()) out.push_back(child);
  return out;
}

std::vector<const Flag*> visibleFlags(const std::vector<Flag*>& flags) {
  std::vector<const Flag*> out;
  for (const Flag* flag : flags)
    if (!flag->hidden()) out.push_back(flag);
  // Sorted by name, so the page does not depend on the order in which flags were defined.
  std::sort(out.begin(), out.end(), [](const Flag* a, const Flag* b) { return a->name() < b->name(); });
  return out;
}

std::string flagList(const std::vector<const Flag*>& flags) {
  std::string out;
  for (const Flag* flag : flags) {
    out += ".TP\n";
    if (flag->shorthand()) out += fmt::format("\\fB\\-{}\\fR, ", escape(std::string(1, flag->shorthand())));
    out += "\\fB\\-\\-" + escape(flag->name()) + "\\fR";
    if (!flag->isBool()) out += " \\fI" + escape(flag->typeName()) + "\\fR";
    out += "\n";
    out += textLine(flagHelpText(*flag));
  }
  return out;
}

// " --key-id string" for each required flag, as the synopsis names them.
std::string requiredFlags(Command& cmd) {
  std::string out;
  for (const Flag* flag : visibleFlags(cmd.localFlags())) {
    if (!flag->required()) continue;
    out += " \\fB\\-\\-" + escape(flag->name()) + "\\fR";
    if (!flag->isBool()) out += " \\fI" + escape(flag->typeName()) + "\\fR";
  }
  return out;
}

std::string section(const ManSection& section, std::string_view leading = {}) {
  std::string out = ".SH " + escape(toUpper(section.title)) + "\n";
  if (!trimSpace(leading).empty()) out += ".RS 4\n.nf\n" + verbatim(leading) + ".fi\n.RE\n";
  if (!trimSpace(section.text).empty()) out += paragraphs(section.text);
  for (const ManEntry& entry : section.entries)
    out += ".TP\n\\fB" + escape(entry.term) + "\\fR\n" + textLine(entry.text);
  return out;
}

// The parent comes first, then the children. Every entry but the last carries a comma: with three
// names, the first two end in "," and the third does not.
std::string seeAlso(const Command& cmd, const std::vector<Command*>& children, const std::string& section) {
  std::vector<std::string> names;
  if (cmd.parent() != nullptr) names.push_back(pageName(*cmd.parent()));
  for (const Command* child : children) names.push_back(pageName(*child));
  if (names.empty()) return {};
  std::string out = ".SH SEE ALSO\n";
  for (std::size_t i = 0; i < names.size(); ++i)
    out += fmt::format(".BR {} ({}){}\n", escape(names[i]), section, i + 1 < names.size() ? "," : "");
  return out;
}

std::string page(Command& cmd, const ManPageOptions& options) {
  const std::string name = pageName(cmd);
  const std::vector<Command*> children = visibleChildren(cmd);

  std::string out = fmt::format(".TH \"{}\" \"{}\" \"{}\" \"{}\" \"{}\"\n", escape(toUpper(name)), options.section,
                                escape(options.date), escape(options.source), escape(options.manual));
  out += ".nh\n.ad l\n";  // no hyphenation, ragged right: command names stay whole
  out += ".SH NAME\n" + escape(name) + " \\- " + escape(trimSpace(cmd.shortHelp())) + "\n";

  out += ".SH SYNOPSIS\n";
  const std::string path = cmd.commandPath();
  bool first = true;
  if (cmd.runnable()) {
    std::string rest = cmd.useLine().substr(std::min(cmd.useLine().size(), path.size()));
    out += "\\fB" + escape(path) + "\\fR" + requiredFlags(cmd) + escape(rest) + "\n";
    first = false;
  }
  if (!children.empty()) {
    if (!first) out += ".br\n";
    out += "\\fB" + escape(path) + "\\fR " + escape("<command> [flags]") + "\n";
  }

  const std::string& description = cmd.longHelp().empty() ? cmd.shortHelp() : cmd.longHelp();
  if (!trimSpace(description).empty()) out += ".SH DESCRIPTION\n" + paragraphs(description);
  if (!cmd.aliases().empty()) out += ".PP\n" + textLine("Aliases: " + joinStrings(cmd.aliases(), ", ") + ".");

  if (!children.empty()) {
    out += ".SH COMMANDS\n";
    for (const Command* child : children)
      out += ".TP\n\\fB" + escape(child->name()) + "\\fR\n" + textLine(trimSpace(child->shortHelp()));
  }

  if (auto local = visibleFlags(cmd.localFlags()); !local.empty()) out += ".SH OPTIONS\n" + flagList(local);
  if (auto inherited = visibleFlags(cmd.inheritedFlags()); !inherited.empty())
    out += ".SH GLOBAL OPTIONS\n" + flagList(inherited);

  bool examplesShown = false;
  if (options.sections) {
    for (const ManSection& extra : options.sections(cmd)) {
      const bool examples = toUpper(extra.title) == "EXAMPLES";
      out += section(extra, examples ? std::string_view(cmd.example()) : std::string_view());
      examplesShown = examplesShown || examples;
    }
  }
  if (!examplesShown && !trimSpace(cmd.example()).empty()) out += section({"Examples", "", {}}, cmd.example());

  out += seeAlso(cmd, children, options.section);
  return out;
}

// The page is added before the recursion, which gives parent-first order. A hidden child is never
// entered, so its whole subtree is left out; the root itself is not checked for visibility.
void collect(Command& cmd, const ManPageOptions& options, std::vector<ManPage>& pages) {
  pages.push_back(ManPage{pageName(cmd) + "." + options.section, page(cmd, options)});
  for (Command* child : visibleChildren(cmd)) collect(*child, options, pages);
}

}  // namespace

std::vector<ManPage> manPages(Command& root, const ManPageOptions& options) {
  std::vector<ManPage> pages;
  collect(root, options, pages);
  return pages;
}

}  // namespace ferno::cli
