#pragma once
// Catalog entries read back from their JSON form.
#include <optional>
#include <string_view>

#include "catalog/catalog.h"

namespace ferno::catalog {

// Reads an entry back from its JSON text; nullopt for text that is not JSON or not an entry (a
// member of the wrong type). Missing members keep their zero values.
std::optional<CatalogCommand> decodeCatalogCommand(std::string_view json);

}  // namespace ferno::catalog
