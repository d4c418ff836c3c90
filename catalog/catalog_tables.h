#pragma once
// The catalog as tables: one row per entry (catalog order, hidden ones included) with its JSON
// text, its summary lines, its search record and the words a look-up matches, all offsets into one
// text pool. The program's tables are made when it is built (a first build stage writes them as
// constant data); tests make theirs from a few operations. `commands`, `search`, `commands show`
// and completion read nothing else, so any command handed the tables can answer as they do.
//
// The JSON texts follow one another as the indented catalog's list holds them (two levels deep,
// where search results hold them too), and so do the summaries, so that a whole listing is one
// piece of text.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "support/error.h"
#include "support/out_stream.h"
#include "support/text_pool.h"

namespace ferno::catalog {

struct CatalogRow {
  TextRef Json;     // the entry, indented as in the catalog's list
  TextRef Listing;  // its summary lines, as `commands` lists it
  TextRef Summary;  // the entry's `summary`
  TextRef Search;   // its search record (see appendSearchRecord)
  Range Path;       // of the word table
  Range Aliases;    // of the word table: the aliases of the path's last command
  Range Shortcuts;  // of the word table: the `use` of each shortcut
  bool Hidden = false;
  TextRef Method;  // the entry's `http.method`
  // The entry as another form that a program carries ready made (the MCP server's tool), written
  // by the function the tables were made with; empty without one.
  TextRef Extra;
};

class CatalogTables {
 public:
  struct Parts {
    std::string_view Text;
    std::span<const CatalogRow> Rows;
    std::span<const TextRef> Words;
    TextRef JsonSection;     // every row's Json, joined as the catalog's list joins them
    TextRef ListingSection;  // every row's Listing, one empty line between two
    bool AnyHidden = false;
  };
  constexpr explicit CatalogTables(Parts parts) : p_(parts) {}

  // The number of entries, hidden ones included.
  std::size_t size() const { return p_.Rows.size(); }
  const Parts& parts() const { return p_; }

  // The catalog as `commands --json` writes it, with the name, version, capabilities and formats
  // of `head` (whose own entries are not used).
  Status writeCatalogJSON(OutStream& out, const Catalog& head, bool includeHidden) const;
  // The summaries as `commands` writes them.
  Status writeListing(OutStream& out, bool includeHidden) const;

  struct Match {
    int score = 0;
    std::size_t row = 0;
  };
  // The matches of `query`, best first (equal scores in catalog order), at most `limit` (below 1:
  // 20).
  std::vector<Match> search(std::string_view query, bool includeHidden, int limit) const;
  // The matches as `search --json` and `search` write them.
  Status writeSearchJSON(OutStream& out, const std::vector<Match>& matches) const;
  Status writeSearchListing(OutStream& out, const std::vector<Match>& matches) const;

  // The row the words name: command names from the root down, the last one also by alias (the
  // first command in name order that a word names wins); for a single word that names none, the
  // first row with a shortcut of that name. nullopt when none, or when the row is hidden and hidden
  // rows are not asked for.
  std::optional<std::size_t> find(const std::vector<std::string>& words, bool includeHidden) const;
  // The row's entry; nullopt only for a row whose JSON text does not decode.
  std::optional<CatalogCommand> entry(std::size_t row) const;
  // Every row's entry in catalog order, hidden ones only when asked for (rows that do not decode
  // left out).
  std::vector<CatalogCommand> entries(bool includeHidden) const;
  // A text of a row (any TextRef of its record).
  std::string_view text(TextRef at) const { return textAt(p_.Text, at); }
  // The words of a row's range (its path, aliases or shortcuts).
  std::span<const TextRef> words(Range r) const { return p_.Words.subspan(r.First, r.Count); }
  // Completion of a command path: the next words of the paths that begin with `words`, each once,
  // in catalog order; a word that ends a path carries "\t" and the entry's summary when it has one.
  std::vector<std::string> nextPathWords(const std::vector<std::string>& words, bool includeHidden) const;

 private:
  Status writeListed(OutStream& out, bool includeHidden, TextRef CatalogRow::* part, TextRef section,
                     std::string_view separator) const;

  Parts p_;
};

// Tables with their own storage: what the build stage writes out, and what tests make.
struct OwnedCatalogTables {
  std::string text;
  std::vector<CatalogRow> rows;
  std::vector<TextRef> words;
  TextRef jsonSection, listingSection;
  bool anyHidden = false;

  CatalogTables tables() const {
    return CatalogTables({text, rows, words, jsonSection, listingSection, anyHidden});
  }
};

// Writes an entry's Extra text.
using ExtraWriter = std::function<std::string(const CatalogCommand& entry)>;

// The tables of `entries` (catalog order, hidden ones included), with each row's Extra text from
// `extra` when given. Fails only as writing an entry's JSON does, or for a catalog beyond 4 GB.
Result<OwnedCatalogTables> makeCatalogTables(const std::vector<CatalogCommand>& entries,
                                             const ExtraWriter& extra = {});

}  // namespace ferno::catalog
