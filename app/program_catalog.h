#pragma once
// The tables of the program's agent catalog, written at build time by vorn-catalog-tables.
#include "catalog/catalog_tables.h"

namespace ferno::app {

// The carried tables, for Factory::Catalog.
const catalog::CatalogTables* programCatalog();

}  // namespace ferno::app
