// Writing a decoded list answer as YAML, the work of `-o yaml`.
#include <benchmark/benchmark.h>

#include "bench/list_fixture.h"
#include "output/render_yaml.h"
#include "support/json_value.h"
#include "support/yaml_writer.h"

namespace ferno::bench {
namespace {

// Decoding stays outside the loop, so only writeYAML is timed. The byte rate still refers to the
// JSON body's size, not to the YAML written.
void BM_YamlWriter(benchmark::State& state) {
  const std::string body = listAnswer(static_cast<std::size_t>(state.range(0)));
  const auto doc = decodeJSON(body);
  NullStream sink;
  for (auto _ : state) benchmark::DoNotOptimize(writeYAML(sink, *doc));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_YamlWriter)->Arg(1000)->Arg(20000);

// This starts from the JSON text on each iteration. Both benchmarks divide by the same body size,
// so their rates can be compared directly for equal arguments.
void BM_RenderYAML(benchmark::State& state) {
  const std::string body = listAnswer(static_cast<std::size_t>(state.range(0)));
  NullStream sink;
  for (auto _ : state) benchmark::DoNotOptimize(output::renderYAML(body, sink));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_RenderYAML)->Arg(1000)->Arg(20000);

}  // namespace
}  // namespace ferno::bench
