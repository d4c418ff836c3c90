// Decoding a list answer and writing it back as indented JSON, the work of `-o json`.
#include <benchmark/benchmark.h>

#include "bench/list_fixture.h"
#include "output/render_json.h"
#include "support/json_value.h"
#include "support/json_writer.h"

namespace ferno::bench {
namespace {

// Times three stages separately: parsing text, writing a document that is already parsed, and the
// whole renderJSON call from raw text. Each benchmark builds its input before the timed loop and
// runs with 1000 and 20000 records, so the rates can be compared stage by stage.
void BM_DecodeJSON(benchmark::State& state) {
  const std::string body = listAnswer(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto doc = decodeJSON(body);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeJSON)->Arg(1000)->Arg(20000);

void BM_JsonWriterIndented(benchmark::State& state) {
  const std::string body = listAnswer(static_cast<std::size_t>(state.range(0)));
  // Decoded once, outside the loop, so that parsing stays out of the writer's time.
  const auto doc = decodeJSON(body);
  NullStream sink;
  for (auto _ : state) {
    JsonWriter w(JsonStyle::Indented, sink);
    w.value(*doc).newline();
    benchmark::DoNotOptimize(w.flush());
  }
  // Counts input bytes, not the indented output, to keep this rate on the same scale as the
  // decoder's.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_JsonWriterIndented)->Arg(1000)->Arg(20000);

void BM_RenderJSON(benchmark::State& state) {
  const std::string body = listAnswer(static_cast<std::size_t>(state.range(0)));
  NullStream sink;
  for (auto _ : state) benchmark::DoNotOptimize(output::renderJSON(body, sink));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_RenderJSON)->Arg(1000)->Arg(20000);

}  // namespace
}  // namespace ferno::bench
