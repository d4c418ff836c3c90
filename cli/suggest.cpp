/*
 * Compares the typed word with each available child in lower case, but returns the names in their
 * own spelling.
 */
#include "cli/suggest.h"
#include "support/ascii.h"

#include <algorithm>

namespace ferno::cli::detail {

namespace {

std::size_t editDistance(std::string_view a, std::string_view b) {
  // One row of the distance table is enough, as each cell needs only its left, upper and diagonal
  // neighbours. Swapping two letters costs two edits: "lsit" to "list" gives 2.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Saves the value just overwritten, which is the diagonal for the next column.
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> suggestionsFor(const Command& parent, std::string_view typed) {
  std::vector<std::string> out;
  const std::string want = asciiLower(typed);
  for (const Command* c : parent.commands()) {
    if (!c->isAvailable()) continue;
    const std::string name = asciiLower(c->name());
    // An empty word is a prefix of every name, so the prefix test is skipped for it.
    if (editDistance(want, name) <= 2 || (!want.empty() && name.starts_with(want))) out.push_back(c->name());
  }
  return out;
}

}  // namespace ferno::cli::detail
