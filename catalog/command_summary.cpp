/*
 * Formats one catalog entry as one to three lines of plain text.
 */
#include "catalog/command_summary.h"

#include "support/text.h"

namespace ferno::catalog {

std::string commandSummary(const CatalogCommand& entry) {
  std::string out = joinStrings(entry.Path, " ") + '\n';
  if (!entry.Summary.empty()) out += "  " + entry.Summary + '\n';
  // One filled field is enough; without a method the line starts with three blanks.
  if (!entry.HTTP.Method.empty() || !entry.HTTP.PathTemplate.empty())
    out += "  " + entry.HTTP.Method + ' ' + entry.HTTP.PathTemplate + '\n';
  return out;
}

}  // namespace ferno::catalog
