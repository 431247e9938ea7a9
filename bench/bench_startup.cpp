// Time from the start of the player to the start scene being requested, on the bundled demo project
// whose start scene is already cached, served by the project's own content server on loopback.
//
// BM_Startup_AsPrescribed runs the frame loop in real time: it includes the waits the start-up
// prescribes (2.5 s on the splash of a first launch, 0.5 s after the video test, at least 3 s on the
// prepare screen). BM_Startup_WaitsTakenOut runs the same start with a frame clock that moves 0.25 s
// a frame, so that those waits pass in a few frames: what remains is the player's own time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "content/APICommunicationService.hpp"
#include "appstate/AppLogicCenter.hpp"
#include "appstate/DataContainer.hpp"
#include "screens/EngineScenes.hpp"
#include "appstate/NavigationManager.hpp"
#include "screens/SplashScript.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Loop.hpp"
#include "engine/SceneManager.hpp"
#include "engine/TestHost.hpp"
#include "engine/Time.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "tools/content-server/ContentServer.hpp"
#include "xr/VRSystemManager.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A device whose data folder holds the demo project with its start scene downloaded.
class DemoDevice {
 public:
  static DemoDevice& Get() {
    static DemoDevice device;
    return device;
  }

  // One start in a fresh process state; returns the seconds until the start scene was requested.
  double Start(bool waitsTakenOut) {
    ResetProcessState();
    std::optional<Engine::TestHost> host;
    host.emplace(waitsTakenOut ? 4.0 : 1000.0);
    Orvanta::EngineScenes::RegisterAll();
    Orvanta::EngineScenes::SetApiUrlOverride(server_.baseUrl());
    const Clock::time_point begin = Clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - begin).count(); };
    if (!waitsTakenOut) Engine::Time::SetRealtimeClock(elapsed);
    Engine::SceneManager::LoadScene(Orvanta::NavigationManager::SCENE_SPLASH);
    double last = 0;
    while (Orvanta::DataContainer::instance().selectedSceneId == 0 && elapsed() < 60) {
      if (waitsTakenOut) {
        host->Step();
      } else {
        const double now = elapsed();
        Engine::Loop::Step(now - last);
        last = now;
      }
    }
    const double seconds = elapsed();
    host.reset();
    return seconds;
  }

 private:
  DemoDevice() : dir_(fs::temp_directory_path() / ("orv-bench-startup-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_ / "state");
    Engine::DeviceFolders& folders = Engine::Application::folders();
    folders.persistentDataPath = (dir_ / "data").string();
    folders.externalStoragePath = (dir_ / "sdcard").string();
    folders.temporaryCachePath = (dir_ / "tmp").string();
    Engine::Application::EnsureFolders();
    server_.Start();
    Start(true);  // the first start downloads the start scene
  }
  ~DemoDevice() {
    server_.Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // What the engine runtime does not own yet; the test host's fresh runtime resets the rest (the
  // world, scenes, templates, the object pool, the global state).
  static void ResetProcessState() {
    ZemkoLib::FileManager::Flush();
    Engine::Debug::SetFilterLogType(Engine::LogType::Log);
    Orvanta::NavigationManager::ResetForTests();
    Orvanta::AppLogicCenter::ClearAllValues();
    ZemkoLib::FileDownloader::StopAllDownload();
    ZemkoLib::CacheManager::SetDefaultCacheProcessor();
    Orvanta::VRSystemManager::ResetForTests();
    ZemkoLib::LocalizeReader::ResetInstance();
    Orvanta::APICommunicationService::errorReportLimiter().Reset();
    Orvanta::SplashScript::waited = false;
  }

  fs::path dir_;
  Orvanta::Tools::ContentServer server_{{.projectFolder = fs::path(ORV_ASSETS_DIR) / "demo",
                                         .stateFolder = dir_ / "state",
                                         .log = [](const std::string&) {}}};
};

void RunStartup(benchmark::State& state, bool waitsTakenOut) {
  Engine::Debug::SetSink(nullptr);
  DemoDevice& device = DemoDevice::Get();
  for (auto _ : state) state.SetIterationTime(device.Start(waitsTakenOut));
}

void BM_Startup_AsPrescribed(benchmark::State& state) { RunStartup(state, false); }
BENCHMARK(BM_Startup_AsPrescribed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Startup_WaitsTakenOut(benchmark::State& state) { RunStartup(state, true); }
BENCHMARK(BM_Startup_WaitsTakenOut)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
