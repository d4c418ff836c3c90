#pragma once
// Ranked keyword search over the catalog: each query word earns the weight of the most telling
// field of an entry in which it occurs, the word scores add up, and a query naming a command
// exactly earns a bonus.
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "cli/command.h"

namespace ferno::catalog {

struct SearchResult {
  int Score = 0;
  CatalogCommand Command;
};

// The default and the floor of a search's result limit: a limit below 1 means this many.
inline constexpr int kDefaultSearchLimit = 20;

// Lower-cased words of letters and digits separated by single blanks; camelCase and
// digit-to-capital boundaries split words: "createApi" -> "create api", "page2Api" -> "page2 api",
// "APIKey" -> "apikey", "list_apis" -> "list apis".
std::string normalizeSearchText(std::string_view text);
// The normalised query split at blanks; none for a query without letters or digits.
std::vector<std::string> searchTokens(std::string_view query);

struct searchFlagView {
  std::string name, flag, help;
};

// The lower-cased searchable fields of one entry.
struct searchView {
  std::vector<std::string> path;
  std::string pathText;
  std::string service, group, use, summary, description, operationID, method, pathTemplate;
  std::vector<std::string> aliases;
  std::vector<std::string> shortcuts;
  std::vector<searchFlagView> flags;
};

searchView newSearchView(const CatalogCommand& entry);

// `weight` when `word` occurs in `field` or in its normalisation; otherwise 0.
int scoreField(std::string_view field, std::string_view word, int weight);
// The weight of the most telling field holding the word: operation id 90; name, alias or shortcut
// 80; start of a path element 60; path template 45; summary, description, service, group or method
// 30; a flag's name 25; a flag's help 10.
int scoreToken(std::string_view word, const searchView& view);

struct EntryScore {
  int score = 0;
  bool matched = false;
};
// Sums the word scores; an entry matches when some word scored at least 45, or when at least two
// words scored. A query equal to the path, operation id, name or a shortcut earns 100 more.
EntryScore scoreCatalogCommand(const std::vector<std::string>& words, std::string_view lowerQuery,
                               std::string_view normalizedQuery, const searchView& view);

// The matching entries of the catalog, best first (equal scores in path order), at most `limit`
// of them (a limit below 1 means 20).
std::vector<SearchResult> SearchCatalog(const cli::Command& root, std::string_view query, std::string_view name,
                                        std::string_view version, bool includeHidden,
                                        const std::vector<std::string>& extraCapabilities, int limit);

}  // namespace ferno::catalog
