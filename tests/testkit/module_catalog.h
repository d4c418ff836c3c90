#pragma once
// The catalog tables of this build's module, made from its operations with the one entry builder,
// for tests that mount the module without the tables the program carries.
#include <cstdlib>
#include <utility>

#include "catalog/catalog_command.h"
#include "catalog/catalog_tables.h"
#include "generated/module_tables.h"
#include "generated/vorn_tables.h"

namespace ferno::testkit {

inline const catalog::CatalogTables* moduleCatalogTables() {
  static const catalog::OwnedCatalogTables owned = [] {
    auto made = catalog::makeCatalogTables(catalog::operationEntries(generated::TableSource(generated::VornTables())));
    if (!made) std::abort();
    return std::move(*made);
  }();
  static const catalog::CatalogTables tables = owned.tables();
  return &tables;
}

}  // namespace ferno::testkit
