/*
 * Turns entries into flat search records, reads them back as views, and scores them against the
 * words of a query. Lower-casing and normalising an entry's texts happens when its record is made,
 * so scoring only compares text. The write and read functions mirror each other field by field and
 * have to change together. A query goes through newSearchQuery, then scoreCatalogCommand takes the
 * best field for each word, sums the scores, drops weak entries and adds a bonus for an exact
 * name.
 */
#include "catalog/search.h"

#include <algorithm>

#include "catalog/byte_record.h"
#include "support/text.h"
#include "support/utf8.h"

namespace ferno::catalog {
namespace {

// Equal to the path template's weight, so one word found there is enough for a match, while one
// found only in a summary (30) is not.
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
    // A broken byte decodes to the error rune with size 1; it is treated like punctuation and
    // separates words.
    const bool invalid = r == utf8::kRuneError && d.size == 1;
    if (!invalid && (isLetter(r) || isDigit(r))) {
      // The case of the original rune decides, before lowering. In "page2Api" the A follows a
      // digit and gets a blank; in "APIKey" the K follows a capital and gets none.
      if (!out.empty() && isUpper(r) && previousLowerOrDigit) out.push_back(' ');
      utf8::append(out, toLowerRune(r));
      previousLowerOrDigit = isLower(r) || isDigit(r);
    } else {
      if (!out.empty()) out.push_back(' ');
      previousLowerOrDigit = false;
    }
  }
  std::string joined;
  // Runs of separators left several blanks, and possibly one at the end; splitting and joining
  // again leaves single blanks between words.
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

namespace {

// The lower-cased text, then its normalisation (or a mark that it is the same).
void appendSearchText(std::string& record, std::string_view lower) {
  // The text is already lower-cased, so capitals no longer split it: "createapi" equals its
  // normalisation and is stored once with the mark, while "list_apis" also stores "list apis".
  appendText(record, lower);
  const std::string normalized = normalizeSearchText(lower);
  if (normalized == lower) appendNumber(record, kSameText);
  else appendText(record, normalized);
}

searchText readSearchText(ByteReader& in) {
  searchText text;
  text.lower = in.text();
  // Where the writer left the mark, both views share the same text.
  text.normalized = in.textOr(text.lower);
  return text;
}

template <class Range, class TextOf>
void appendSearchTexts(std::string& record, const Range& items, TextOf textOf) {
  appendNumber(record, static_cast<std::uint32_t>(items.size()));
  for (const auto& item : items) appendSearchText(record, toLower(textOf(item)));
}

void readSearchTexts(ByteReader& in, std::vector<searchText>& texts) {
  // Resizing also drops items left from an earlier record, and each remaining one is overwritten.
  texts.resize(in.number());
  for (searchText& text : texts) text = readSearchText(in);
}

}  // namespace

// Lists are preceded by their count, and the fields carry no names, so position alone identifies
// them. Adding or moving a field here needs the same change in readSearchView, and records made
// earlier no longer fit.
void appendSearchRecord(std::string& record, const CatalogCommand& entry) {
  std::vector<std::string> path;
  for (const std::string& element : entry.Path) path.push_back(toLower(element));
  appendNumber(record, static_cast<std::uint32_t>(path.size()));
  for (const std::string& element : path) appendText(record, element);
  appendSearchText(record, joinStrings(path, " "));
  for (const std::string* field : {&entry.Service, &entry.Group, &entry.Use, &entry.Summary, &entry.Description,
                                   &entry.OperationID, &entry.HTTP.Method, &entry.HTTP.PathTemplate})
    appendSearchText(record, toLower(*field));
  appendSearchTexts(record, entry.Aliases, [](const std::string& alias) -> const std::string& { return alias; });
  appendSearchTexts(record, entry.Shortcuts, [](const CommandShortcut& s) -> const std::string& { return s.Use; });
  appendNumber(record, static_cast<std::uint32_t>(entry.Flags.size()));
  for (const CatalogFlag& flag : entry.Flags)
    for (const std::string* field : {&flag.Name, &flag.Flag, &flag.Help}) appendSearchText(record, toLower(*field));
}

// Each field of the view is assigned, so a reused view keeps nothing of the previous record. The
// record must come from appendSearchRecord, as the counts are used as they stand.
void readSearchView(std::string_view record, searchView& view) {
  ByteReader in(record);
  view.path.resize(in.number());
  for (std::string_view& element : view.path) element = in.text();
  view.pathText = readSearchText(in);
  for (searchText* field : {&view.service, &view.group, &view.use, &view.summary, &view.description,
                            &view.operationID, &view.method, &view.pathTemplate})
    *field = readSearchText(in);
  readSearchTexts(in, view.aliases);
  readSearchTexts(in, view.shortcuts);
  view.flags.resize(in.number());
  for (searchFlagView& flag : view.flags) {
    flag.name = readSearchText(in);
    flag.flag = readSearchText(in);
    flag.help = readSearchText(in);
  }
}

int scoreField(const searchText& field, std::string_view word, int weight) {
  // An empty word would occur in any field; searchTokens never yields one.
  return contains(field.lower, word) || contains(field.normalized, word) ? weight : 0;
}

// Takes the maximum, not the sum: a word found in both the operation id (90) and the summary (30)
// earns 90. The joined path text plays no part here and counts only for the exact bonus.
int scoreToken(std::string_view word, const searchView& view) {
  int best = scoreField(view.operationID, word, 90);
  auto consider = [&](int score) { best = std::max(best, score); };
  consider(scoreField(view.use, word, 80));
  for (const searchText& alias : view.aliases) consider(scoreField(alias, word, 80));
  for (const searchText& shortcut : view.shortcuts) consider(scoreField(shortcut, word, 80));
  for (std::string_view element : view.path)
    if (element.starts_with(word)) consider(60);
  consider(scoreField(view.pathTemplate, word, 45));
  for (const searchText* field : {&view.summary, &view.description, &view.service, &view.group, &view.method})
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
  // Two weak hits are enough: words found only in flag help give 10 + 10 = 20 and match, while a
  // single such hit is dropped. The test precedes the bonus, so an exact name can't rescue an
  // entry whose words scored too little.
  if (matched == 0 || (!strong && matched < 2)) return {};

  // For a path of "list" and "apis", the query "list-apis" fails the lower-cased comparison but
  // its normalisation "list apis" equals the path's. Shortcuts are compared by their lower-cased
  // text only, with both forms of the query.
  auto exact = [&] {
    for (const searchText* field : {&view.pathText, &view.operationID, &view.use})
      if (lowerQuery == field->lower) return true;
    for (const searchText* field : {&view.pathText, &view.operationID, &view.use})
      if (normalizedQuery == field->normalized) return true;
    for (std::string_view query : {lowerQuery, normalizedQuery})
      for (const searchText& shortcut : view.shortcuts)
        if (shortcut.lower == query) return true;
    return false;
  };
  if (exact()) sum += kExactBonus;
  return EntryScore{sum, true};
}

SearchQuery newSearchQuery(std::string_view query) {
  // Words and normalisation come from the query as typed, so "createApi" still splits into
  // "create" and "api", and both are found inside a stored "createapi".
  return SearchQuery{searchTokens(query), toLower(query), normalizeSearchText(query)};
}

// The limit is tested before the cast, so a negative one gives 20 and not a huge count.
std::size_t searchResultCount(int limit) { return static_cast<std::size_t>(limit < 1 ? kDefaultSearchLimit : limit); }

}  // namespace ferno::catalog
