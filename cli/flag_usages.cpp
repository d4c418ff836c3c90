/*
 * Builds help lines in two passes: the first collects each visible flag's left column and help
 * text while tracking the widest left column, the second pads and joins them. Padding needs that
 * final width, so output starts only once all rows exist. Sorting works on a separate vector,
 * leaving the caller's order alone.
 */
#include <algorithm>

#include "cli/flag_usages.h"

#include "cli/flag.h"
#include "support/quote.h"

namespace ferno::cli {

namespace {

// Tests the formatted text, not the value, so it relies on how FlagTraits writes zeros and empty
// lists: an int default of 0 counts as zero, 20 does not.
bool defaultIsZero(const Flag& flag) {
  const std::string& def = flag.defaultText();
  switch (flag.kind()) {
    case FlagKind::String: return def.empty();
    case FlagKind::Bool: return def == "false";
    case FlagKind::Int:
    case FlagKind::Int64:
    case FlagKind::Float64: return def == "0";
    default: return def == "[]";
  }
}

}  // namespace

std::string flagHelpText(const Flag& flag) {
  std::string help = flag.usage();
  if (!defaultIsZero(flag)) {
    if (flag.kind() == FlagKind::String)
      help += " (default " + quote(flag.defaultText()) + ")";
    else
      help += " (default " + flag.defaultText() + ")";
  }
  if (!flag.deprecated().empty()) help += " (DEPRECATED: " + flag.deprecated() + ")";
  return help;
}

std::string flagUsages(const std::vector<Flag*>& flags) {
  std::vector<const Flag*> shown;
  for (const Flag* flag : flags)
    if (!flag->hidden()) shown.push_back(flag);
  std::sort(shown.begin(), shown.end(), [](const Flag* a, const Flag* b) { return a->name() < b->name(); });

  // Left column ("  -o, --output string") and help text per flag; the help column starts three
  // blanks after the longest left column.
  std::vector<std::pair<std::string, std::string>> rows;
  std::size_t width = 0;
  for (const Flag* flag : shown) {
    std::string left = flag->shorthand() ? fmt::format("  -{}, --{}", flag->shorthand(), flag->name())
                                         : fmt::format("      --{}", flag->name());
    // A bool flag may stand without a value, so no type name follows it.
    if (!flag->isBool()) left += " " + std::string(flag->typeName());
    width = std::max(width, left.size());

    rows.emplace_back(std::move(left), flagHelpText(*flag));
  }

  std::string out;
  for (const auto& [left, help] : rows) {
    out += left;
    // The width is the largest left size, so this unsigned subtraction cannot wrap: beside a
    // 21-character "  -o, --output string", the 13-character "      --debug" gets 21 - 13 + 3 = 11
    // blanks.
    out.append(width - left.size() + 3, ' ');
    out += help;
    out += '\n';
  }
  return out;
}

}  // namespace ferno::cli
