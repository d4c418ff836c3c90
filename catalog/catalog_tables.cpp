/*
 * Builds the catalog's text pool and rows from a list of entries, then answers listing, search,
 * look-up and completion from them. The pool holds the joined JSON texts first, then the joined
 * summaries, then the smaller texts of each row, and rows refer to them by offset and size. Output
 * copies a whole section when no row has to be left out, and otherwise joins the rows with the
 * section's own separator, so both ways lay the text out alike. Search yields row indexes, which
 * the search writers must be given together with the same tables. Look-up and completion compare
 * path words and rely on the rows being in path order.
 */
#include "catalog/catalog_tables.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "catalog/catalog_fields.h"
#include "catalog/catalog_json_read.h"
#include "catalog/catalog_json_write.h"
#include "catalog/command_summary.h"
#include "catalog/search.h"
#include "output/write_all.h"
#include "support/json_writer.h"

namespace ferno::catalog {
namespace {

// How the indented catalog and search results lay out what surrounds an entry's JSON text (the
// entry sits two levels deep in both), and how the summaries are separated.
constexpr std::string_view kEntrySeparator = ",\n    ";
// Ends with the four spaces before the first entry, because an entry's own text starts at its
// opening brace.
constexpr std::string_view kListOpen = "[\n    ";
constexpr std::string_view kCatalogTail = "\n  ]\n}\n";
// Follows the "commands" key directly, so that a catalog with no listed entries shows its list as
// [] on one line.
constexpr std::string_view kEmptyCatalogTail = "[]\n}\n";
constexpr std::string_view kListingSeparator = "\n";

// A buffered stream can accept every write and fail only when it is flushed, so the state is
// checked after the flush.
Status flushed(OutStream& out) {
  out.flush();
  if (!out) return fail(output::writeError());
  return {};
}

// The entries' JSON texts as the catalog's list lays them out, and where each one lies in it.
Result<std::string> entryTexts(const std::vector<CatalogCommand>& entries, std::vector<TextRef>& at) {
  JsonWriter w(JsonStyle::Indented);
  // The object and array around the entries are there only to make the writer indent them two
  // levels deep; the cut at the end removes them.
  w.beginObject().key(fields::kCommandsKey).beginArray();
  for (const CatalogCommand& entry : entries) {
    const std::size_t before = w.str().size();
    if (auto written = writeCatalogCommand(w, entry); !written) return fail(written.error());
    // Before the entry's opening brace the writer puts only a separator and indentation.
    const std::size_t begin = w.str().find('{', before);
    at.push_back(TextRef{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(w.str().size() - begin)});
  }
  // Without entries there is no first or last position to cut at, and front() on an empty vector
  // is undefined.
  if (at.empty()) return std::string();
  const std::uint32_t first = at.front().Offset;
  // Makes positions relative to the first entry. Entries at 22 and 128 with sizes 100 and 50 move
  // to 0 and 106, the 6 bytes between them being the separator, and the text kept is 106 + 50 =
  // 156 bytes long.
  for (TextRef& ref : at) ref.Offset -= first;
  return w.str().substr(first, at.back().Offset + at.back().Size);
}

}  // namespace

Result<OwnedCatalogTables> makeCatalogTables(const std::vector<CatalogCommand>& entries, const ExtraWriter& extra) {
  OwnedCatalogTables t;
  std::vector<TextRef> json;
  Result<std::string> jsonText = entryTexts(entries, json);
  if (!jsonText) return fail(jsonText.error());
  // The JSON section first, so that its texts' places are the pool's.
  t.text = std::move(*jsonText);
  t.jsonSection = {0, static_cast<std::uint32_t>(t.text.size())};
  // Kept until the rows are made, since each row needs the size of its own summary.
  std::vector<std::string> listings;
  for (const CatalogCommand& entry : entries) listings.push_back(commandSummary(entry));
  const std::size_t listingsAt = t.text.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) t.text += kListingSeparator;
    t.text += listings[i];
  }
  // The positions so far were narrowed to 32 bits unchecked. This stops at about 2 GB, before the
  // row texts are added; the check at the end covers those.
  if (t.text.size() > UINT32_MAX / 2) return fail("catalog too large for its tables");
  t.listingSection = {static_cast<std::uint32_t>(listingsAt), static_cast<std::uint32_t>(t.text.size() - listingsAt)};

  // Appends a text to the pool and returns its place. An offset stays good when the pool grows and
  // moves its storage, which a view into it would not.
  auto add = [&](std::string_view value) {
    const TextRef ref{static_cast<std::uint32_t>(t.text.size()), static_cast<std::uint32_t>(value.size())};
    t.text += value;
    return ref;
  };
  // Words of one range must lie next to each other in the word table, so the range's start is
  // taken before the first push and the whole list is added at once. An empty list gives a count
  // of 0.
  auto wordRange = [&](const auto& values, auto textOf) {
    const Range range{static_cast<std::uint32_t>(t.words.size()), static_cast<std::uint32_t>(values.size())};
    for (const auto& value : values) t.words.push_back(add(textOf(value)));
    return range;
  };
  // The parameter is a reference, so the view points into the entry's own string and not into a
  // copy that is gone on return.
  auto same = [](const std::string& s) -> std::string_view { return s; };
  std::size_t listingAt = listingsAt;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CatalogCommand& entry = entries[i];
    CatalogRow row;
    row.Json = json[i];
    row.Listing = {static_cast<std::uint32_t>(listingAt), static_cast<std::uint32_t>(listings[i].size())};
    // Repeats the layout of the joined summaries: with the section at 156 and sizes 40 and 30, the
    // rows start at 156 and 197, the separator taking one byte.
    listingAt += listings[i].size() + kListingSeparator.size();
    row.Summary = add(entry.Summary);
    std::string record;
    appendSearchRecord(record, entry);
    row.Search = add(record);
    row.Path = wordRange(entry.Path, same);
    row.Aliases = wordRange(entry.Aliases, same);
    row.Shortcuts = wordRange(entry.Shortcuts, [](const CommandShortcut& s) -> std::string_view { return s.Use; });
    row.Hidden = entry.Hidden;
    row.Method = add(entry.HTTP.Method);
    // The temporary string lives until the end of this statement, by which time add has copied it
    // into the pool.
    if (extra) row.Extra = add(extra(entry));
    // Lets writeListed send a whole section even when hidden rows are not asked for, as long as
    // there are none.
    t.anyHidden = t.anyHidden || entry.Hidden;
    t.rows.push_back(row);
  }
  // Offsets past 32 bits would have wrapped in add, so the finished tables are refused rather than
  // returned.
  if (t.text.size() > UINT32_MAX) return fail("catalog too large for its tables");
  return t;
}

// The section must be this same part of every row, joined with this same separator; otherwise the
// whole-section path and the row-by-row path would print different text.
Status CatalogTables::writeListed(OutStream& out, bool includeHidden, TextRef CatalogRow::* part, TextRef section,
                                  std::string_view separator) const {
  if (includeHidden || !p_.AnyHidden) return output::writeAll(out, text(section));
  bool first = true;
  for (const CatalogRow& row : p_.Rows) {
    if (row.Hidden) continue;
    // The separator goes before each listed row except the first, so a skipped row leaves no gap:
    // A, hidden B, C prints A, separator, C.
    if (!first) {
      if (auto sent = output::writeAll(out, separator); !sent) return sent;
    }
    first = false;
    if (auto sent = output::writeAll(out, text(row.*part)); !sent) return sent;
  }
  return {};
}

Status CatalogTables::writeCatalogJSON(OutStream& out, const Catalog& head, bool includeHidden) const {
  std::string start = catalogJSONHead(head);
  // Decided before anything is sent, because an empty list opens differently. A catalog whose rows
  // are all hidden counts as empty unless hidden rows are asked for.
  const bool listed = std::any_of(p_.Rows.begin(), p_.Rows.end(),
                                  [&](const CatalogRow& row) { return includeHidden || !row.Hidden; });
  if (!listed) {
    start += kEmptyCatalogTail;
    if (auto sent = output::writeAll(out, start); !sent) return sent;
    return flushed(out);
  }
  start += kListOpen;
  if (auto sent = output::writeAll(out, start); !sent) return sent;
  if (auto sent = writeListed(out, includeHidden, &CatalogRow::Json, p_.JsonSection, kEntrySeparator); !sent)
    return sent;
  if (auto sent = output::writeAll(out, kCatalogTail); !sent) return sent;
  return flushed(out);
}

Status CatalogTables::writeListing(OutStream& out, bool includeHidden) const {
  if (auto sent = writeListed(out, includeHidden, &CatalogRow::Listing, p_.ListingSection, kListingSeparator); !sent)
    return sent;
  return flushed(out);
}

std::vector<CatalogTables::Match> CatalogTables::search(std::string_view query, bool includeHidden, int limit) const {
  const SearchQuery q = newSearchQuery(query);
  // A query that yields no words matches nothing, rather than every row.
  if (q.words.empty()) return {};
  std::vector<Match> matches;
  searchView view;
  for (std::size_t i = 0; i < p_.Rows.size(); ++i) {
    if (!includeHidden && p_.Rows[i].Hidden) continue;
    readSearchView(text(p_.Rows[i].Search), view);
    const EntryScore score = scoreCatalogCommand(q.words, q.lower, q.normalized, view);
    if (score.matched) matches.push_back(Match{score.score, i});
  }
  // Catalog order is path order, so among equal scores it is the path order search results keep.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.score > b.score; });
  // Cut only after sorting, so the rows dropped are the lowest scores.
  if (matches.size() > searchResultCount(limit)) matches.resize(searchResultCount(limit));
  return matches;
}

// Each match's row indexes the rows without a range check, so the matches must come from search on
// these tables. The stored JSON text is copied as it is, since its indentation already fits this
// depth.
Status CatalogTables::writeSearchJSON(OutStream& out, const std::vector<Match>& matches) const {
  if (matches.empty()) {
    if (auto sent = output::writeAll(out, "[]\n"); !sent) return sent;
    return flushed(out);
  }
  // Opens the list before the first match and afterwards becomes the comma that ends the previous
  // one.
  std::string_view before = "[\n";
  for (const Match& match : matches) {
    const std::string start =
        std::string(before) + "  {\n    \"score\": " + std::to_string(match.score) + ",\n    \"command\": ";
    before = ",\n";
    if (auto sent = output::writeAll(out, start); !sent) return sent;
    if (auto sent = output::writeAll(out, text(p_.Rows[match.row].Json)); !sent) return sent;
    if (auto sent = output::writeAll(out, "\n  }"); !sent) return sent;
  }
  if (auto sent = output::writeAll(out, "\n]\n"); !sent) return sent;
  return flushed(out);
}

Status CatalogTables::writeSearchListing(OutStream& out, const std::vector<Match>& matches) const {
  bool first = true;
  for (const Match& match : matches) {
    if (!first) {
      if (auto sent = output::writeAll(out, kListingSeparator); !sent) return sent;
    }
    first = false;
    if (auto sent = output::writeAll(out, text(p_.Rows[match.row].Listing)); !sent) return sent;
  }
  return flushed(out);
}

std::optional<std::size_t> CatalogTables::find(const std::vector<std::string>& words, bool includeHidden) const {
  auto listed = [&](std::size_t row) { return includeHidden || !p_.Rows[row].Hidden; };
  // Rows are in path order, so the commands below a resolved prefix come in name order; a word
  // names a command by its name, or the path's last command also by an alias.
  std::vector<std::string_view> resolved;
  // Set only while the words so far spell a row's full path; a word that matches just a group on
  // the way to deeper rows leaves it empty.
  std::optional<std::size_t> named;
  for (std::size_t depth = 0; depth < words.size(); ++depth) {
    std::optional<std::string_view> next;
    named.reset();
    for (std::size_t i = 0; i < p_.Rows.size() && !next; ++i) {
      const auto path = this->words(p_.Rows[i].Path);
      if (path.size() <= depth) continue;
      bool below = true;
      // Compares with the resolved names and not the typed words, so an alias works higher up too.
      // With rows "item" (alias "i") and "item list", the words "i list" resolve "i" to "item" and
      // then find "item list".
      for (std::size_t d = 0; d < depth && below; ++d) below = text(path[d]) == resolved[d];
      if (!below) continue;
      const std::string_view name = text(path[depth]);
      bool match = name == words[depth];
      if (!match && path.size() == depth + 1)
        for (const TextRef& alias : this->words(p_.Rows[i].Aliases)) match = match || text(alias) == words[depth];
      if (!match) continue;
      next = name;
      if (path.size() == depth + 1) named = i;
    }
    if (!next) {
      named.reset();
      break;
    }
    resolved.push_back(*next);
  }
  // Hidden rows take part in the walk and are refused only here, so a visible command can be
  // reached below a hidden one. A refused single word still goes on to the shortcuts.
  if (named && resolved.size() == words.size() && listed(*named)) return named;
  if (words.size() != 1) return std::nullopt;
  // Hidden rows are skipped before comparing, so a later visible row with the same shortcut can
  // still be found.
  for (std::size_t i = 0; i < p_.Rows.size(); ++i) {
    if (!listed(i)) continue;
    for (const TextRef& use : this->words(p_.Rows[i].Shortcuts))
      if (text(use) == words.front()) return i;
  }
  return std::nullopt;
}

std::optional<CatalogCommand> CatalogTables::entry(std::size_t row) const {
  auto decoded = decodeCatalogCommand(text(p_.Rows[row].Json));
  if (decoded) {
    // The word table decides the path, replacing whatever the decoded text gave.
    decoded->Path.clear();
    for (const TextRef& word : words(p_.Rows[row].Path)) decoded->Path.emplace_back(text(word));
  }
  return decoded;
}

std::vector<CatalogCommand> CatalogTables::entries(bool includeHidden) const {
  std::vector<CatalogCommand> out;
  for (std::size_t row = 0; row < p_.Rows.size(); ++row) {
    if (!includeHidden && p_.Rows[row].Hidden) continue;
    if (auto decoded = entry(row)) out.push_back(std::move(*decoded));
  }
  return out;
}

// Typed words are compared with command names only, so unlike find this does not follow aliases.
std::vector<std::string> CatalogTables::nextPathWords(const std::vector<std::string>& typed, bool includeHidden) const {
  std::vector<std::string> candidates;
  std::set<std::string_view> seen;
  for (const CatalogRow& row : p_.Rows) {
    if (!includeHidden && row.Hidden) continue;
    const auto path = words(row.Path);
    if (path.size() <= typed.size()) continue;
    bool below = true;
    for (std::size_t d = 0; d < typed.size() && below; ++d) below = text(path[d]) == typed[d];
    if (!below) continue;
    const std::string_view next = text(path[typed.size()]);
    // The first row with a word decides its text. In path order "item list" comes before "item
    // list all", so "list" carries its own summary; if "item list" is skipped as hidden, the
    // deeper row offers "list" without one.
    if (!seen.insert(next).second) continue;
    const bool last = path.size() == typed.size() + 1;
    const std::string_view summary = text(row.Summary);
    candidates.push_back(last && !summary.empty() ? std::string(next) + "\t" + std::string(summary) : std::string(next));
  }
  return candidates;
}

}  // namespace ferno::catalog
