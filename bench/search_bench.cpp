// The search scorer's benchmark belongs here once the catalog layer (catalog/) is part of the
// build: score every catalog entry against a few typical queries ("list keys", "rotate oauth
// client secret", a misspelt word) and report entries per second, e.g.
//
//   void BM_SearchScore(benchmark::State& state) {
//     const auto& entries = <the catalog's entries>;
//     for (auto _ : state)
//       for (const auto& entry : entries) benchmark::DoNotOptimize(<score>(entry, query));
//     state.SetItemsProcessed(state.iterations() * entries.size());
//   }
//   BENCHMARK(BM_SearchScore);
//
// Link vorn_bench with the catalog library in bench/CMakeLists.txt when adding it.
