// Cost of building the UI's draw lists: a canvas of 300 images and 300 texts under canvas groups,
// unchanged between frames (the meshes are reused), beside the reference of the same canvas with
// every widget recoloured before each build (every mesh rebuilt). The "allocs" counter is the heap
// allocations per build: 0 in both once the lists and meshes have grown to their size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/Mesh.hpp"
#include "engine/TestHost.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UIDrawList.hpp"
#include "engine/ui/Widgets.hpp"

namespace {
std::atomic<long long> g_allocations{0};
}

// Counting replacements of the global allocation functions (malloc and free underneath).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {
constexpr int kWidgets = 300;


// changeEveryFrame: every widget gets a new colour before each build, so every mesh is rebuilt
// (the reference); otherwise nothing changes and the meshes of the last build are reused.
void BuildLists(benchmark::State& state, bool changeEveryFrame) {
  Engine::TestHost host;
  std::vector<Engine::UI::Graphic*> graphics;
  Engine::GameObject* root = Engine::UI::CreateUIObject("Canvas");
  root->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::RenderMode::WorldSpace);
  for (int i = 0; i < kWidgets; ++i) {
    Engine::GameObject* row = Engine::UI::CreateUIObject("Row", root->transform());
    row->AddComponent<Engine::CanvasGroup>()->alpha = 0.9f;
    row->transformAs<Engine::RectTransform>()->SetAnchoredPosition({0.f, i * 20.f});
    graphics.push_back(row->AddComponent<Engine::UI::Image>());
    auto* text = Engine::UI::CreateUIObject("Label", row->transform())->AddComponent<Engine::UI::Text>();
    text->text = "Item " + std::to_string(i);
    graphics.push_back(text);
  }
  std::vector<Engine::UICanvasDrawList> lists;
  Engine::BuildUIDrawLists(lists);
  Engine::BuildUIDrawLists(lists);
  const long long before = g_allocations.load();
  float shade = 0.f;
  for (auto _ : state) {
    if (changeEveryFrame) {
      shade = shade > 0.5f ? 0.f : shade + 0.01f;
      for (Engine::UI::Graphic* g : graphics) g->color = {shade, 1.f, 1.f, 1.f};
    }
    Engine::BuildUIDrawLists(lists);
    benchmark::DoNotOptimize(lists.data());
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
  state.counters["items"] = static_cast<double>(lists.empty() ? 0 : lists[0].items.size());
}
void BM_BuildUIDrawListsAllChanged(benchmark::State& state) { BuildLists(state, true); }
BENCHMARK(BM_BuildUIDrawListsAllChanged);
void BM_BuildUIDrawListsUnchanged(benchmark::State& state) { BuildLists(state, false); }
BENCHMARK(BM_BuildUIDrawListsUnchanged);
}  // namespace

BENCHMARK_MAIN();
