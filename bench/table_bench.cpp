// The table format: choosing columns over all rows, building the cells and aligning them.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/list_fixture.h"
#include "output/align_tabs.h"
#include "output/table.h"
#include "support/json_value.h"

namespace ferno::bench {
namespace {

// The body is made and decoded once, ahead of the loop, so the timing covers only row extraction,
// column choice and writing. Items are rows: with Arg(1000), each iteration counts 1000.
void BM_TableLayout(benchmark::State& state) {
  const std::string body = listAnswer(static_cast<std::size_t>(state.range(0)));
  const auto doc = decodeJSON(body);
  const output::RenderHints hints;
  NullStream sink;
  for (auto _ : state) {
    const auto rows = output::extractRows(*doc, hints.ListPath);
    const auto columns = output::chooseColumns(rows, hints);
    benchmark::DoNotOptimize(output::writeTable(columns, rows, sink));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_TableLayout)->Arg(1000)->Arg(20000);

// The text is built before timing starts. Keys are zero-padded to eight digits, but the org and
// client cells vary in width: row 7 has org-7, row 999 has org-999, and row 1000 is back to org-0.
void BM_AlignTabs(benchmark::State& state) {
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) text += fmt::format("key-{:08}\torg-{}\tclient \"{}\"\ttrue\n", i, i % 1000, i);
  for (auto _ : state) benchmark::DoNotOptimize(output::alignTabs(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AlignTabs)->Arg(20000);

// Unlike BM_TableLayout, this hands over the undecoded body on each iteration. Throughput counts
// bytes of JSON input, not of table output.
void BM_RenderTable(benchmark::State& state) {
  const std::string body = listAnswer(static_cast<std::size_t>(state.range(0)));
  const output::RenderHints hints;
  NullStream sink;
  for (auto _ : state) benchmark::DoNotOptimize(output::renderTable(body, sink, hints));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_RenderTable)->Arg(1000)->Arg(20000);

}  // namespace
}  // namespace ferno::bench
