#pragma once
// A program's own catalog, made when the program is built and carried in its read-only data, so
// that `commands` and `search` answer without building, writing and decoding every entry at run
// time. The build makes it with a first stage of the same program (one without a prebuilt catalog)
// from the command tree the program builds; a test keeps the two equal. Only the entries are made
// in advance: the catalog's head (name, version, capabilities, formats) is written at run time.
//
// For each entry, in catalog order and hidden ones included, it holds whether the entry is hidden,
// its JSON text as the indented catalog and search results lay it out, its summary lines and its
// search record. The JSON texts follow one another as the catalog's list holds them, and so do the
// summaries, so that a whole listing is one piece of text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "cli/command.h"
#include "support/error.h"
#include "support/out_stream.h"

namespace ferno::catalog {

// The bytes of a prebuilt catalog of `entries` (catalog order, hidden ones included). Fails only as
// writing an entry's JSON does.
Result<std::string> encodePrebuiltCatalog(const std::vector<CatalogCommand>& entries);

class PrebuiltCatalog {
 public:
  // The catalog held in `bytes` (made by encodePrebuiltCatalog; they must outlive the catalog);
  // nullopt for bytes that hold none.
  static std::optional<PrebuiltCatalog> open(std::string_view bytes);

  // The number of entries, hidden ones included.
  std::size_t size() const { return count_; }

  // The catalog as `commands --json` writes it, with the name, version, capabilities and formats
  // of `head` (whose own entries are not used).
  Status writeCatalogJSON(OutStream& out, const Catalog& head, bool includeHidden) const;
  // The summaries as `commands` writes them.
  Status writeSummaries(OutStream& out, bool includeHidden) const;

  struct Match {
    int score = 0;
    std::size_t entry = 0;  // the entry's place in catalog order
  };
  // The matches of `query` as SearchCatalog ranks and keeps them.
  std::vector<Match> search(std::string_view query, bool includeHidden, int limit) const;
  // The matches as `search --json` and `search` write them.
  Status writeSearchJSON(OutStream& out, const std::vector<Match>& matches) const;
  Status writeSearchSummaries(OutStream& out, const std::vector<Match>& matches) const;

 private:
  explicit PrebuiltCatalog(std::string_view bytes);
  // A number of the entry's index row, and the bytes whose place and size start at `part`.
  std::size_t number(std::size_t entry, std::size_t part) const;
  std::string_view slice(std::size_t entry, std::size_t part) const;
  bool hidden(std::size_t entry) const;
  // The JSON texts or summaries (`part`) of the entries listed, joined by `separator`: the whole
  // section when every entry is listed.
  Status writeListed(OutStream& out, bool includeHidden, std::size_t part, std::string_view section,
                     std::string_view separator) const;

  std::string_view bytes_;
  std::size_t count_ = 0;
  std::string_view json_;
  std::string_view summaries_;
  bool anyHidden_ = false;
};

}  // namespace ferno::catalog
