// The search scorer over the program's own catalog: every entry scored against a few typical
// queries (a plain one, a longer one, a misspelt word), and the whole computed search for one query.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/program_tree.h"
#include "catalog/catalog_tree.h"
#include "catalog/search.h"

namespace {

using namespace ferno;

const cli::Command& programTree() {
  static const std::unique_ptr<cli::Command> root = [] {
    auto tree = app::buildProgramTree();
    if (!tree) std::abort();
    return std::move(*tree);
  }();
  return *root;
}

const std::vector<std::string> kQueries = {"list keys", "rotate oauth client secret", "polcy"};

void BM_SearchScore(benchmark::State& state) {
  const catalog::Catalog all = catalog::BuildCatalog(programTree(), "vorn", "bench", true, {});
  std::vector<std::string> records(all.Commands.size());
  std::vector<catalog::searchView> views;
  for (size_t i = 0; i < all.Commands.size(); ++i) views.push_back(catalog::newSearchView(all.Commands[i], records[i]));
  std::vector<catalog::SearchQuery> queries;
  for (const std::string& q : kQueries) queries.push_back(catalog::newSearchQuery(q));

  for (auto _ : state)
    for (const catalog::SearchQuery& q : queries)
      for (const catalog::searchView& view : views)
        benchmark::DoNotOptimize(catalog::scoreCatalogCommand(q.words, q.lower, q.normalized, view));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(views.size() * queries.size()));
}
BENCHMARK(BM_SearchScore);

// The computed path: entries built from the tree, then scored and ranked.
void BM_SearchCatalog(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(catalog::SearchCatalog(programTree(), "list keys", "vorn", "bench", false, {}, 20));
}
BENCHMARK(BM_SearchCatalog);

}  // namespace
