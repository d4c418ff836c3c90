#pragma once
// The JSON form of the catalog records: members in their fixed order, empty optional members left
// out, map keys in ascending byte order, example body shapes embedded as raw JSON. Indented output
// is for people and agents; compact output compares two entries.
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "support/error.h"
#include "support/json_writer.h"

namespace ferno::catalog {

// Writing fails only for an example body shape that is not valid JSON; the writer is then unusable.
Status writeCatalogCommand(JsonWriter& w, const CatalogCommand& entry);
Status writeCatalog(JsonWriter& w, const Catalog& catalog);
// The output record alone (the dry-run record embeds it).
void writeCatalogOutput(JsonWriter& w, const CatalogOutput& output);

// The indented catalog's text up to its entries: the members before "commands", and that key.
std::string catalogJSONHead(const Catalog& head);

// The entry as compact JSON.
Result<std::string> compactCatalogCommand(const CatalogCommand& entry);

}  // namespace ferno::catalog
