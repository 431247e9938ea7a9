// Per-frame cost of the engine: 10,000 components with a frame hook and 10,000 waiting tasks,
// beside a plain loop calling 10,000 std::functions (the reference) in the same run. And the cost
// of reading the world matrices of 10,000 objects once per frame when every one of them was moved
// (dirty) against the same reads of cached matrices.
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

// 1,000 parents with 9 children each: 10,000 transforms.
std::vector<Engine::Transform*> MakeTransforms() {
  std::vector<Engine::Transform*> all;
  all.reserve(kCount);
  for (int p = 0; p < kCount / 10; ++p) {
    Engine::Transform* parent = Engine::GameObject::Create("parent")->transform();
    all.push_back(parent);
    for (int c = 0; c < 9; ++c) {
      Engine::Transform* child = Engine::GameObject::Create("child", parent)->transform();
      child->SetLocalPosition({0, 0, static_cast<float>(c)});
      all.push_back(child);
    }
  }
  return all;
}

void ReadTransforms(benchmark::State& state, bool moveEachFrame) {
  Engine::TestHost host;
  std::vector<Engine::Transform*> all = MakeTransforms();
  float x = 0;
  for (auto _ : state) {
    if (moveEachFrame) {
      x += 0.001f;
      for (Engine::Transform* t : all) t->SetLocalPosition({x, t->localPosition().y, t->localPosition().z});
    }
    for (Engine::Transform* t : all) benchmark::DoNotOptimize(t->localToWorldMatrix());
  }
}
void BM_TransformReadsDirty(benchmark::State& state) { ReadTransforms(state, true); }
BENCHMARK(BM_TransformReadsDirty);
void BM_TransformReadsCached(benchmark::State& state) { ReadTransforms(state, false); }
BENCHMARK(BM_TransformReadsCached);
}  // namespace

BENCHMARK_MAIN();
