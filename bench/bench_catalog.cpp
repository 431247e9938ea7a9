// Cost of merging a root document into the scene catalogue: a catalogue of N scenes (each with its
// own file, a file shared with others and a link to the next scene; every tenth downloaded by the
// user, all files present) takes a document in which 10 % of the scenes changed: half of them need
// a new file, the other half were replaced by new scenes. N = 100 is the reference for N = 1,000
// and 3,000 in the same run: the time per scene ("per_scene") stays flat when the merge grows
// linearly with the catalogue.
#include <benchmark/benchmark.h>

#include <memory>

#include "appstate/SceneDataManagerTest.hpp"
#include "engine/Log.hpp"
#include "tests/appstate/test_scene_catalog_support.hpp"

namespace {

using Orvanta::ConvertedRootDataModel;
using Orvanta::SceneDataManagerTest;
using OrvantaTest::DocShape;

constexpr int kSharedFiles = 20;

DocShape Catalogue(int scenes, bool changed) {
  DocShape doc;
  for (int id = 1; id <= scenes; ++id) {
    OrvantaTest::SceneShape scene{id, {id, scenes + 1 + id % kSharedFiles}, {id % scenes + 1}};
    if (changed && id % 20 == 0) scene.media.push_back(10 * scenes + id);                             // a new file
    if (changed && id % 20 == 10) scene = {10 * scenes + id, {10 * scenes + id}, {id % scenes + 1}};  // replaced
    doc.scenes.push_back(std::move(scene));
  }
  return doc;
}

std::shared_ptr<SceneDataManagerTest> DownloadedCatalogue(const ConvertedRootDataModel& doc) {
  auto catalogue = SceneDataManagerTest::CreateInstance("bench");
  catalogue->SetNewSceneCollectionData(doc);
  catalogue->DownloadScene(Orvanta::SceneDataManagerBase::AllScenesId, nullptr, nullptr);
  for (const auto& [id, model] : catalogue->sceneDataDict()) model->userDownloaded = id % 10 == 5;
  return catalogue;
}

void BM_MergeCatalogue(benchmark::State& state) {
  Engine::Debug::SetLogEnabled(false);
  const int scenes = static_cast<int>(state.range(0));
  const ConvertedRootDataModel before = OrvantaTest::MakeDoc(Catalogue(scenes, false));
  const ConvertedRootDataModel after = OrvantaTest::MakeDoc(Catalogue(scenes, true));
  for (auto _ : state) {
    state.PauseTiming();
    auto catalogue = DownloadedCatalogue(before);
    state.ResumeTiming();
    catalogue->SetNewSceneCollectionData(after);
    benchmark::DoNotOptimize(catalogue->newSceneDataDict().size());
    state.PauseTiming();
    catalogue.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(scenes);
  state.counters["per_scene"] =
      benchmark::Counter(scenes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  Engine::Debug::SetLogEnabled(true);
}
BENCHMARK(BM_MergeCatalogue)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
