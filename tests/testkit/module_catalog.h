#pragma once
// The catalog tables of this build's module, made from its operations with the one entry builder,
// for tests that mount the module without the tables the program carries.
#include "catalog/catalog_tables.h"
#include "generated/module_tables.h"
#include "generated/vorn_tables.h"
#include "tests/testkit/spec_list_source.h"

namespace ferno::testkit {

inline const catalog::CatalogTables* moduleCatalogTables() {
  static const catalog::OwnedCatalogTables owned = operationTables(generated::TableSource(generated::VornTables()));
  static const catalog::CatalogTables tables = owned.tables();
  return &tables;
}

}  // namespace ferno::testkit
