// Per-frame cost of the engine: 10,000 components with a frame hook and 10,000 waiting tasks,
// beside a plain loop calling 10,000 std::functions (the reference) in the same run.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/Loop.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/TestHost.hpp"

namespace {
constexpr int kCount = 10000;
long long g_sink = 0;

struct Ticker : Engine::Component {
  void OnFrame() override { ++g_sink; }
};

Engine::Task WaitLong() { co_await Engine::WaitSeconds(1e9f); }

void BM_PlainFunctionLoop(benchmark::State& state) {
  std::vector<std::function<void()>> fns;
  fns.reserve(kCount);
  for (int i = 0; i < kCount; ++i) fns.emplace_back([] { ++g_sink; });
  for (auto _ : state) {
    for (auto& f : fns) f();
    benchmark::DoNotOptimize(g_sink);
  }
}
BENCHMARK(BM_PlainFunctionLoop);

void BM_EngineFrame(benchmark::State& state) {
  Engine::TestHost host;
  for (int i = 0; i < kCount; ++i) Engine::GameObject::Create("ticker")->AddComponent<Ticker>();
  for (int i = 0; i < kCount; ++i) Engine::Tasks::Start(WaitLong());
  host.Step();  // starts
  for (auto _ : state) {
    host.Step();
    benchmark::DoNotOptimize(g_sink);
  }
}
BENCHMARK(BM_EngineFrame);
}  // namespace

BENCHMARK_MAIN();
