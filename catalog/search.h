#pragma once
// Ranked keyword search over the catalog: each query word earns the weight of the most telling
// field of an entry in which it occurs, the word scores add up, and a query naming a command
// exactly earns a bonus.
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"

namespace ferno::catalog {

// The default and the floor of a search's result limit: a limit below 1 means this many.
inline constexpr int kDefaultSearchLimit = 20;

// Lower-cased words of letters and digits separated by single blanks; camelCase and
// digit-to-capital boundaries split words: "createApi" -> "create api", "page2Api" -> "page2 api",
// "APIKey" -> "apikey", "list_apis" -> "list apis".
std::string normalizeSearchText(std::string_view text);
// The normalised query split at blanks; none for a query without letters or digits.
std::vector<std::string> searchTokens(std::string_view query);

// One searchable field: lower-cased, and the normalisation of that. Both are made once per entry,
// not once per query word.
struct searchText {
  std::string_view lower;
  std::string_view normalized;
};

struct searchFlagView {
  searchText name, flag, help;
};

// The searchable fields of one entry. The texts live in the entry's search record (see
// appendSearchRecord), which must outlive the view.
struct searchView {
  std::vector<std::string_view> path;  // lower-cased elements
  searchText pathText;
  searchText service, group, use, summary, description, operationID, method, pathTemplate;
  std::vector<searchText> aliases;
  std::vector<searchText> shortcuts;
  std::vector<searchFlagView> flags;
};

// Appends the entry's search record: its searchable texts, lower-cased and normalised, in the form
// readSearchView reads. A program's own catalog carries these records ready made.
void appendSearchRecord(std::string& record, const CatalogCommand& entry);
// The view of a record made by appendSearchRecord, into `view`, whose lists keep their room: a
// search reads every record into one view.
void readSearchView(std::string_view record, searchView& view);

// `weight` when `word` occurs in `field` or in its normalisation; otherwise 0.
int scoreField(const searchText& field, std::string_view word, int weight);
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

// A query as the scorer takes it: its words, the whole text lower-cased, and its normalisation.
struct SearchQuery {
  std::vector<std::string> words;
  std::string lower;
  std::string normalized;
};
SearchQuery newSearchQuery(std::string_view query);

// How many results a search keeps for `limit` (a limit below 1 means 20).
std::size_t searchResultCount(int limit);

}  // namespace ferno::catalog
