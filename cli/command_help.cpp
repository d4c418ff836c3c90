// Help and usage texts of a command.
#include <algorithm>

#include "cli/command.h"
#include "cli/flag_usages.h"
#include "support/ascii.h"

namespace ferno::cli {

namespace {

// Decides whether a flag section gets its heading: a command whose flags are all hidden, or that
// has none, gets no bare "Flags:" title.
bool anyShown(const std::vector<Flag*>& flags) {
  return std::any_of(flags.begin(), flags.end(), [](const Flag* f) { return !f->hidden(); });
}

// Children listed in help, made or not: available ones, and the help command.
std::vector<ChildSummary> listedChildren(const Command& cmd) {
  std::vector<ChildSummary> out = cmd.childSummaries();
  // "help" is kept by name because its available field may be false, and the listing should show
  // it even so.
  std::erase_if(out, [](const ChildSummary& c) { return !c.available && c.name != "help"; });
  return out;
}

// Rows start with a newline instead of ending with one, so the result can follow a heading
// directly. With pad 11, "help" gets 7 filler spaces and the fixed one, so its description starts
// after 2 + 11 + 1 = 14 characters.
std::string commandLines(const std::vector<const ChildSummary*>& cmds, std::size_t pad) {
  std::string out;
  for (const ChildSummary* c : cmds) {
    out.append("\n  ").append(c->name);
    // The sizes are unsigned, so a name longer than pad would wrap the subtraction to a huge count
    // without this test.
    out.append(pad > c->name.size() ? pad - c->name.size() : 0, ' ');
    out.append(" ").append(c->shortHelp);
  }
  return out;
}

}  // namespace

std::string Command::usageString() const {
  const std::vector<ChildSummary> listed = listedChildren(*this);
  std::string out = "Usage:";
  if (runnable()) out += "\n  " + useLine();
  if (!listed.empty()) out += "\n  " + commandPath() + " [command]";

  if (!aliases_.empty()) {
    out += "\n\nAliases:\n  " + name();
    for (const auto& alias : aliases_) out += ", " + alias;
  }
  if (!example().empty()) out += "\n\nExamples:\n" + example();

  if (!listed.empty()) {
    // The name column is as wide as the longest listed name (at least 11).
    std::size_t pad = 11;
    for (const ChildSummary& c : listed) pad = std::max(pad, c.name.size());
    // These pointers refer to elements of listed, which must not be changed or reordered from here
    // on.
    std::vector<const ChildSummary*> all;
    for (const ChildSummary& c : listed) all.push_back(&c);
    if (groups().empty()) {
      out += "\n\nAvailable Commands:" + commandLines(all, pad);
    } else {
      for (const CommandGroup& group : groups()) {
        std::vector<const ChildSummary*> members;
        for (const ChildSummary* c : all)
          if (c->groupId == group.id) members.push_back(c);
        if (!members.empty()) out += "\n\n" + group.title + commandLines(members, pad);
      }
      // Children whose group id is not registered here, which no group above has picked up. They
      // get a section of their own, or they would be missing from the help.
      std::vector<const ChildSummary*> ungrouped;
      for (const ChildSummary* c : all)
        if (!hasGroup(c->groupId)) ungrouped.push_back(c);
      if (!ungrouped.empty()) out += "\n\nAdditional Commands:" + commandLines(ungrouped, pad);
    }
  }

  const std::vector<Flag*> local = localFlags();
  // The flag table's trailing whitespace is cut so that the two newlines opening the next section
  // leave exactly one blank line.
  if (anyShown(local)) out += "\n\nFlags:\n" + std::string(trimTrailingAsciiSpace(flagUsages(local)));
  const std::vector<Flag*> inherited = inheritedFlags();
  if (anyShown(inherited)) out += "\n\nGlobal Flags:\n" + std::string(trimTrailingAsciiSpace(flagUsages(inherited)));

  if (!listed.empty())
    out += "\n\nUse \"" + commandPath() + " [command] --help\" for more information about a command.";
  // Sections bring their own leading newlines, so the closing one is added once, here.
  return out + "\n";
}

std::string Command::helpString() const {
  std::string out;
  const std::string text(trimTrailingAsciiSpace(longHelp().empty() ? short_ : longHelp()));
  if (!text.empty()) out += text + "\n\n";
  // A command that neither runs nor has children has no usage to show, so its help is the
  // description alone.
  if (runnable() || hasSubCommands()) out += usageString();
  return out;
}

}  // namespace ferno::cli
