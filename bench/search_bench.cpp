// The search scorer over the program's own catalog: every entry scored against a few typical
// queries (a plain one, a longer one, a misspelt word), and the whole computed search for one query.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_command.h"
#include "catalog/catalog_tables.h"
#include "catalog/search.h"
#include "generated/module_tables.h"
#include "generated/vorn_tables.h"

namespace {

using namespace ferno;

const catalog::CatalogTables& programTables() {
  static const catalog::OwnedCatalogTables owned = [] {
    auto made = catalog::makeCatalogTables(catalog::operationEntries(generated::TableSource(generated::VornTables())));
    if (!made) std::abort();
    return std::move(*made);
  }();
  static const catalog::CatalogTables tables = owned.tables();
  return tables;
}

const std::vector<std::string> kQueries = {"list keys", "rotate oauth client secret", "polcy"};

void BM_SearchScore(benchmark::State& state) {
  const catalog::CatalogTables& tables = programTables();
  std::vector<catalog::searchView> views(tables.size());
  for (size_t i = 0; i < tables.size(); ++i) catalog::readSearchView(tables.text(tables.parts().Rows[i].Search), views[i]);
  std::vector<catalog::SearchQuery> queries;
  for (const std::string& q : kQueries) queries.push_back(catalog::newSearchQuery(q));

  for (auto _ : state)
    for (const catalog::SearchQuery& q : queries)
      for (const catalog::searchView& view : views)
        benchmark::DoNotOptimize(catalog::scoreCatalogCommand(q.words, q.lower, q.normalized, view));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(views.size() * queries.size()));
}
BENCHMARK(BM_SearchScore);

// The whole search over the catalog's tables: every record read, scored and ranked.
void BM_SearchCatalog(benchmark::State& state) {
  const catalog::CatalogTables& tables = programTables();
  for (auto _ : state) benchmark::DoNotOptimize(tables.search("list keys", false, 20));
}
BENCHMARK(BM_SearchCatalog);

}  // namespace
