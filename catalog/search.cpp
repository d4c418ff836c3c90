#include "catalog/search.h"

#include <algorithm>

#include "catalog/catalog_tree.h"
#include "support/text.h"
#include "support/utf8.h"

namespace ferno::catalog {
namespace {

constexpr int kStrongScore = 45;
constexpr int kExactBonus = 100;

bool contains(std::string_view field, std::string_view word) { return field.find(word) != std::string_view::npos; }

}  // namespace

std::string normalizeSearchText(std::string_view text) {
  std::string out;
  bool previousLowerOrDigit = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    i += d.size;
    const char32_t r = d.rune;
    const bool invalid = r == utf8::kRuneError && d.size == 1;
    if (!invalid && (isLetter(r) || isDigit(r))) {
      if (!out.empty() && isUpper(r) && previousLowerOrDigit) out.push_back(' ');
      utf8::append(out, toLowerRune(r));
      previousLowerOrDigit = isLower(r) || isDigit(r);
    } else {
      if (!out.empty()) out.push_back(' ');
      previousLowerOrDigit = false;
    }
  }
  std::string joined;
  for (std::string_view word : splitFields(out)) {
    if (!joined.empty()) joined.push_back(' ');
    joined += word;
  }
  return joined;
}

std::vector<std::string> searchTokens(std::string_view query) {
  // The views point into `normalized`, so it must outlive the loop.
  const std::string normalized = normalizeSearchText(query);
  std::vector<std::string> words;
  for (std::string_view word : splitFields(normalized)) words.emplace_back(word);
  return words;
}

searchView newSearchView(const CatalogCommand& entry) {
  searchView view;
  for (const std::string& element : entry.Path) view.path.push_back(toLower(element));
  view.pathText = joinStrings(view.path, " ");
  view.service = toLower(entry.Service);
  view.group = toLower(entry.Group);
  view.use = toLower(entry.Use);
  view.summary = toLower(entry.Summary);
  view.description = toLower(entry.Description);
  view.operationID = toLower(entry.OperationID);
  view.method = toLower(entry.HTTP.Method);
  view.pathTemplate = toLower(entry.HTTP.PathTemplate);
  for (const std::string& alias : entry.Aliases) view.aliases.push_back(toLower(alias));
  for (const CommandShortcut& shortcut : entry.Shortcuts) view.shortcuts.push_back(toLower(shortcut.Use));
  for (const CatalogFlag& flag : entry.Flags)
    view.flags.push_back(searchFlagView{toLower(flag.Name), toLower(flag.Flag), toLower(flag.Help)});
  return view;
}

int scoreField(std::string_view field, std::string_view word, int weight) {
  if (contains(field, word) || contains(normalizeSearchText(field), word)) return weight;
  return 0;
}

int scoreToken(std::string_view word, const searchView& view) {
  int best = scoreField(view.operationID, word, 90);
  auto consider = [&](int score) { best = std::max(best, score); };
  consider(scoreField(view.use, word, 80));
  for (const std::string& alias : view.aliases) consider(scoreField(alias, word, 80));
  for (const std::string& shortcut : view.shortcuts) consider(scoreField(shortcut, word, 80));
  for (const std::string& element : view.path)
    if (element.starts_with(word)) consider(60);
  consider(scoreField(view.pathTemplate, word, 45));
  for (const std::string* field : {&view.summary, &view.description, &view.service, &view.group, &view.method})
    consider(scoreField(*field, word, 30));
  for (const searchFlagView& flag : view.flags) {
    consider(scoreField(flag.flag, word, 25));
    consider(scoreField(flag.name, word, 25));
    consider(scoreField(flag.help, word, 10));
  }
  return best;
}

EntryScore scoreCatalogCommand(const std::vector<std::string>& words, std::string_view lowerQuery,
                               std::string_view normalizedQuery, const searchView& view) {
  int sum = 0;
  int matched = 0;
  bool strong = false;
  for (const std::string& word : words) {
    const int score = scoreToken(word, view);
    if (score > 0) ++matched;
    if (score >= kStrongScore) strong = true;
    sum += score;
  }
  if (matched == 0 || (!strong && matched < 2)) return {};

  auto exact = [&] {
    if (lowerQuery == view.pathText || lowerQuery == view.operationID || lowerQuery == view.use) return true;
    if (normalizedQuery == normalizeSearchText(view.pathText) || normalizedQuery == normalizeSearchText(view.operationID) ||
        normalizedQuery == normalizeSearchText(view.use))
      return true;
    const auto& shortcuts = view.shortcuts;
    return std::find(shortcuts.begin(), shortcuts.end(), lowerQuery) != shortcuts.end() ||
           std::find(shortcuts.begin(), shortcuts.end(), normalizedQuery) != shortcuts.end();
  };
  if (exact()) sum += kExactBonus;
  return EntryScore{sum, true};
}

std::vector<SearchResult> SearchCatalog(const cli::Command& root, std::string_view query, std::string_view name,
                                        std::string_view version, bool includeHidden,
                                        const std::vector<std::string>& extraCapabilities, int limit) {
  const std::vector<std::string> words = searchTokens(query);
  if (words.empty()) return {};
  const std::string lowerQuery = toLower(query);
  const std::string normalizedQuery = normalizeSearchText(query);

  Catalog catalog = BuildCatalog(root, name, version, includeHidden, extraCapabilities);
  std::vector<SearchResult> results;
  for (CatalogCommand& entry : catalog.Commands) {
    const EntryScore score = scoreCatalogCommand(words, lowerQuery, normalizedQuery, newSearchView(entry));
    if (score.matched) results.push_back(SearchResult{score.score, std::move(entry)});
  }
  std::stable_sort(results.begin(), results.end(), [](const SearchResult& a, const SearchResult& b) {
    if (a.Score != b.Score) return a.Score > b.Score;
    return pathLess(a.Command.Path, b.Command.Path);
  });
  const std::size_t keep = static_cast<std::size_t>(limit < 1 ? kDefaultSearchLimit : limit);
  if (results.size() > keep) results.resize(keep);
  return results;
}

}  // namespace ferno::catalog
