// The content server's "${SERVER}" substitution on root documents of growing size, beside copying
// the same text once (the floor of any one-pass substitution). The ratio should stay flat as the
// document grows: a substitution that slows per placeholder as the text grows shows as a rising ratio.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/content-server/ProjectFiles.hpp"

namespace {

std::string Document(int placeholders) {
  std::string text = "{\"media\": [";
  for (int i = 0; i < placeholders; ++i) {
    text += "{\"mediaId\": " + std::to_string(i) + ", \"urls\": {\"raw\": \"${SERVER}/media/" + std::to_string(i) +
            ".mp4\"}, \"filesizes\": {\"raw\": 1048576}},";
  }
  return text + "{}]}";
}

void BM_Substitute(benchmark::State& state) {
  const std::string text = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Orvanta::Tools::SubstituteServer(text, "http://127.0.0.1:38000"));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CopyReference(benchmark::State& state) {
  const std::string text = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string copy(text);
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Substitute)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyReference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
