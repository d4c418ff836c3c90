#pragma once
// The short text form of one catalog entry, as `commands` and `search` list it.
#include <string>

#include "catalog/catalog.h"

namespace ferno::catalog {

// The path joined by blanks, then "  <summary>" and "  <method> <path template>" when they are not
// empty, each line ending with a line break.
std::string commandSummary(const CatalogCommand& entry);

}  // namespace ferno::catalog
