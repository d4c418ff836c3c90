/*
 * Packs catalog entries into one byte string and answers listings and searches straight from such
 * bytes. The encoder lays out search records, JSON texts and summaries behind an index of places
 * and sizes; open checks that index once, and the accessors then slice without checking again.
 * Listings send a whole section or pick entries out of it, depending on hidden entries. A search
 * scores the records and returns entry numbers, with which the search writers find the text to
 * send. The views point into the caller's bytes, so nothing is copied when a catalog is opened.
 */
#include "catalog/prebuilt_catalog.h"

#include <algorithm>
#include <cstdint>

#include "catalog/byte_record.h"
#include "catalog/catalog_fields.h"
#include "catalog/catalog_json.h"
#include "catalog/command_summary.h"
#include "catalog/search.h"
#include "output/write_all.h"
#include "support/json_writer.h"
#include "support/out_stream.h"

namespace ferno::catalog {
namespace {

// Layout: the header (entry count; place and size of the JSON section and of the summary section),
// one index row per entry (hidden; place and size of its JSON text, of its summary and of its search
// record), the search records, the JSON section, the summary section. Places count from the start.
constexpr std::size_t kHeaderNumbers = 5;
// The numbers of an index row: hidden, then a place and a size for each of the three parts.
enum Part : std::size_t { kHidden, kJSON, kSummary = kJSON + 2, kSearch = kSummary + 2, kRowNumbers = kSearch + 2 };

// How the indented catalog and search results lay out what surrounds an entry's JSON text (the
// entry sits two levels deep in both), and how the summaries are separated.
constexpr std::string_view kEntrySeparator = ",\n    ";
// These pieces are written around ready-made entry texts, so their indentation has to agree with
// the depth at which entryTexts has the writer lay out an entry.
constexpr std::string_view kListOpen = "[\n    ";
constexpr std::string_view kCatalogTail = "\n  ]\n}\n";
constexpr std::string_view kEmptyCatalogTail = "[]\n}\n";
constexpr std::string_view kSummarySeparator = "\n";


// Text may still be buffered after writeAll succeeds, so each public writer ends a successful run
// here and returns a failure that shows only on flushing.
Status flushed(OutStream& out) {
  out.flush();
  if (!out) return fail(output::writeError());
  return {};
}

// A place here is relative to its own section; the encoder adds the section's start when it writes
// the index.
struct Span {
  std::size_t at = 0, size = 0;
};

// The entries' JSON texts as the catalog's list lays them out, and where each one lies in it.
Result<std::string> entryTexts(const std::vector<CatalogCommand>& entries, std::vector<Span>& spans) {
  // Opening an object and its list first brings the writer to the depth an entry has in the full
  // catalog. Neither is closed, because only the text from the first entry's brace to the last
  // entry's end is kept.
  JsonWriter w(JsonStyle::Indented);
  w.beginObject().key(fields::kCommandsKey).beginArray();
  for (const CatalogCommand& entry : entries) {
    const std::size_t before = w.str().size();
    if (auto written = writeCatalogCommand(w, entry); !written) return fail(written.error());
    // Before the entry's opening brace the writer puts only a separator and indentation.
    const std::size_t at = w.str().find('{', before);
    spans.push_back(Span{at, w.str().size() - at});
  }
  // Without entries there is no first or last span to read, so the section is empty text.
  if (spans.empty()) return std::string();
  // Shifts the places so that the first entry starts at 0. With spans at 21 (size 100) and 127
  // (size 50), the places become 0 and 106, and 156 bytes are cut out from 21 on.
  const std::size_t first = spans.front().at;
  for (Span& span : spans) span.at -= first;
  return w.str().substr(first, spans.back().at + spans.back().size);
}

}  // namespace

Result<std::string> encodePrebuiltCatalog(const std::vector<CatalogCommand>& entries) {
  std::vector<Span> jsonSpans;
  Result<std::string> json = entryTexts(entries, jsonSpans);
  if (!json) return json;
  std::string summaries;
  std::vector<Span> summarySpans;
  std::string records;
  std::vector<Span> recordSpans;
  for (const CatalogCommand& entry : entries) {
    // The separator is added before the span's start is taken, so a slice holds the summary alone
    // while the section as a whole already reads as the full listing.
    if (!summaries.empty()) summaries += kSummarySeparator;
    const std::string summary = commandSummary(entry);
    summarySpans.push_back(Span{summaries.size(), summary.size()});
    summaries += summary;
    const std::size_t at = records.size();
    appendSearchRecord(records, entry);
    recordSpans.push_back(Span{at, records.size() - at});
  }

  // Numbers take 4 bytes and a row holds 7 of them, so with two entries the first record starts at
  // 4 * (5 + 2 * 7) = 76.
  const std::size_t recordsAt = 4 * (kHeaderNumbers + entries.size() * kRowNumbers);
  const std::size_t jsonAt = recordsAt + records.size();
  const std::size_t summariesAt = jsonAt + json->size();
  // The summaries come last, so their end bounds every place and size written below; this one
  // check keeps the casts to 32 bits from losing digits.
  if (summariesAt + summaries.size() > UINT32_MAX) return fail("catalog too large to prebuild");
  auto number = [](std::string& out, std::size_t v) { appendNumber(out, static_cast<std::uint32_t>(v)); };
  std::string out;
  // The constructor and open read these five numbers back at bytes 0, 4, 8, 12 and 16, so their
  // order is part of the format.
  number(out, entries.size());
  number(out, jsonAt);
  number(out, json->size());
  number(out, summariesAt);
  number(out, summaries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    number(out, entries[i].Hidden ? 1 : 0);
    // The pairs must follow the order of Part: JSON text, summary, search record. Each span's
    // place gets its section's start added, which makes it count from the start of the bytes.
    for (const auto& [base, span] : {std::pair{jsonAt, jsonSpans[i]}, std::pair{summariesAt, summarySpans[i]},
                                     std::pair{recordsAt, recordSpans[i]}}) {
      number(out, base + span.at);
      number(out, span.size);
    }
  }
  out += records;
  out += *json;
  out += summaries;
  return out;
}

// Called only after open has checked the header and both sections: substr throws when a place lies
// beyond the end. The anyHidden_ flag is left for open to set.
PrebuiltCatalog::PrebuiltCatalog(std::string_view bytes) : bytes_(bytes), count_(numberAt(bytes, 0)) {
  json_ = bytes.substr(numberAt(bytes, 4), numberAt(bytes, 8));
  summaries_ = bytes.substr(numberAt(bytes, 12), numberAt(bytes, 16));
}

std::optional<PrebuiltCatalog> PrebuiltCatalog::open(std::string_view bytes) {
  if (bytes.size() < 4 * kHeaderNumbers) return std::nullopt;
  const std::size_t count = numberAt(bytes, 0);
  // Dividing the room instead of multiplying the count avoids an overflow for a huge count. 76
  // bytes are 19 numbers; less the header that leaves 14, room for 2 rows.
  if ((bytes.size() / 4 - kHeaderNumbers) / kRowNumbers < count) return std::nullopt;
  auto fits = [&](std::size_t at) {
    const std::size_t place = numberAt(bytes, at), size = numberAt(bytes, at + 4);
    // Place is tested first so that the subtraction can't wrap, and place and size are never added
    // together.
    return place <= bytes.size() && size <= bytes.size() - place;
  };
  if (!fits(4) || !fits(12)) return std::nullopt;
  PrebuiltCatalog catalog(bytes);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t part : {kJSON, kSummary, kSearch})
      if (!fits(4 * (kHeaderNumbers + i * kRowNumbers + part))) return std::nullopt;
    // Remembered once here so that listings can tell without a scan whether a whole section may be
    // sent.
    if (catalog.hidden(i)) catalog.anyHidden_ = true;
  }
  return catalog;
}

std::size_t PrebuiltCatalog::number(std::size_t entry, std::size_t part) const {
  // The summary place of entry 1 is at byte 4 * (5 + 1 * 7 + 3) = 60, and its size follows at 64.
  return numberAt(bytes_, 4 * (kHeaderNumbers + entry * kRowNumbers + part));
}

std::string_view PrebuiltCatalog::slice(std::size_t entry, std::size_t part) const {
  return bytes_.substr(number(entry, part), number(entry, part + 1));
}

bool PrebuiltCatalog::hidden(std::size_t entry) const { return number(entry, kHidden) != 0; }

Status PrebuiltCatalog::writeListed(OutStream& out, bool includeHidden, std::size_t part, std::string_view section,
                                    std::string_view separator) const {
  // When no entry has to be left out, the section already contains the separators and goes out in
  // one piece.
  if (includeHidden || !anyHidden_) return output::writeAll(out, section);
  bool first = true;
  for (std::size_t i = 0; i < count_; ++i) {
    if (hidden(i)) continue;
    // The separator precedes every listed entry but the first, so hidden entries at either end
    // leave no stray one behind.
    if (!first) {
      if (auto sent = output::writeAll(out, separator); !sent) return sent;
    }
    first = false;
    if (auto sent = output::writeAll(out, slice(i, part)); !sent) return sent;
  }
  return {};
}

Status PrebuiltCatalog::writeCatalogJSON(OutStream& out, const Catalog& head, bool includeHidden) const {
  std::string text = catalogJSONHead(head);
  bool listed = false;
  // Stops at the first entry to be listed. The answer is needed before anything is sent, since an
  // empty list is written as [] on one line and needs a different tail.
  for (std::size_t i = 0; i < count_ && !listed; ++i) listed = includeHidden || !hidden(i);
  if (!listed) {
    text += kEmptyCatalogTail;
    if (auto sent = output::writeAll(out, text); !sent) return sent;
    return flushed(out);
  }
  text += kListOpen;
  if (auto sent = output::writeAll(out, text); !sent) return sent;
  if (auto sent = writeListed(out, includeHidden, kJSON, json_, kEntrySeparator); !sent) return sent;
  if (auto sent = output::writeAll(out, kCatalogTail); !sent) return sent;
  return flushed(out);
}

Status PrebuiltCatalog::writeSummaries(OutStream& out, bool includeHidden) const {
  if (auto sent = writeListed(out, includeHidden, kSummary, summaries_, kSummarySeparator); !sent) return sent;
  return flushed(out);
}

std::vector<PrebuiltCatalog::Match> PrebuiltCatalog::search(std::string_view query, bool includeHidden,
                                                            int limit) const {
  const SearchQuery q = newSearchQuery(query);
  // A query such as "--" has no letters or digits and so no words; it matches nothing instead of
  // everything.
  if (q.words.empty()) return {};
  std::vector<Match> matches;
  for (std::size_t i = 0; i < count_; ++i) {
    if (!includeHidden && hidden(i)) continue;
    const EntryScore score = scoreCatalogCommand(q.words, q.lower, q.normalized, searchViewOfRecord(slice(i, kSearch)));
    if (score.matched) matches.push_back(Match{score.score, i});
  }
  // Catalog order is path order, so among equal scores it is the path order search results keep.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.score > b.score; });
  // Cutting comes after sorting, so the best matches stay. With a limit of 0 and 35 matches, 20
  // are kept.
  if (matches.size() > searchResultCount(limit)) matches.resize(searchResultCount(limit));
  return matches;
}

// Each entry's stored JSON is pasted in unchanged, since it sits as deep here as in the catalog's
// list. The entry numbers must come from a search of this same catalog.
Status PrebuiltCatalog::writeSearchJSON(OutStream& out, const std::vector<Match>& matches) const {
  if (matches.empty()) {
    if (auto sent = output::writeAll(out, "[]\n"); !sent) return sent;
    return flushed(out);
  }
  // Opens the list before the first match and turns into the separator for the later ones.
  std::string_view before = "[\n";
  for (const Match& match : matches) {
    const std::string text = std::string(before) + "  {\n    \"score\": " + std::to_string(match.score) + ",\n    \"command\": ";
    before = ",\n";
    if (auto sent = output::writeAll(out, text); !sent) return sent;
    if (auto sent = output::writeAll(out, slice(match.entry, kJSON)); !sent) return sent;
    if (auto sent = output::writeAll(out, "\n  }"); !sent) return sent;
  }
  if (auto sent = output::writeAll(out, "\n]\n"); !sent) return sent;
  return flushed(out);
}

// Writes in the order of the matches, best first, so it slices entry by entry and can't use the
// stored section. No matches means no text, but the stream is still flushed.
Status PrebuiltCatalog::writeSearchSummaries(OutStream& out, const std::vector<Match>& matches) const {
  bool first = true;
  for (const Match& match : matches) {
    if (!first) {
      if (auto sent = output::writeAll(out, kSummarySeparator); !sent) return sent;
    }
    first = false;
    if (auto sent = output::writeAll(out, slice(match.entry, kSummary)); !sent) return sent;
  }
  return flushed(out);
}

}  // namespace ferno::catalog
