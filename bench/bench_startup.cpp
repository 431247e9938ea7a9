// Time from the start of the player to the start scene being requested, on the bundled demo project
// whose start scene is already cached, served by the project's own content server on loopback.
//
// BM_Startup_AsPrescribed runs the frame loop in real time: it includes the waits the start-up
// prescribes (2.5 s on the splash of a first launch, 0.5 s after the video test, at least 3 s on the
// prepare screen). BM_Startup_WaitsTakenOut runs the same start with a frame clock that moves 0.25 s
// a frame, so that those waits pass in a few frames: what remains is the player's own time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "content/APICommunicationService.hpp"
#include "appstate/AppLogicCenter.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "screens/DownloadDialogScript.hpp"
#include "screens/EngineScenes.hpp"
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
#include "ui/UserHUDManager.hpp"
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
      // The first start asks whether to download the demo's large scene: it downloads.
      if (Orvanta::DownloadDialogScript* dialog = OpenDownloadQuestion()) dialog->Answer(true);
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
    CopyDemoProject();
    server_.Start();
    Start(true);  // the first start downloads the start scene
  }
  ~DemoDevice() {
    server_.Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static Orvanta::DownloadDialogScript* OpenDownloadQuestion() {
    const Orvanta::UserHUDManager* hud = Orvanta::UserHUDManager::instance();
    const Orvanta::PersistantWorldHUDManager* dialogs = hud ? hud->persistWorldHUDManager.Get() : nullptr;
    Orvanta::DialogBase* dialog = dialogs ? dialogs->currentDialog() : nullptr;
    auto* question = dynamic_cast<Orvanta::DownloadDialogScript*>(dialog);
    return question && !question->closed() ? question : nullptr;
  }

  // The demo project with its large medium, which the demo media script makes (sparse).
  void CopyDemoProject() {
    const fs::path source = fs::path(ORV_ASSETS_DIR) / "demo";
    fs::create_directories(dir_ / "demo" / "media");
    for (const auto& entry : fs::directory_iterator(source)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), dir_ / "demo" / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(source / "media")) {
      if (entry.path().filename() != "tour_360_8k.mp4") {
        fs::copy_file(entry.path(), dir_ / "demo" / "media" / entry.path().filename());
      }
    }
    const std::string command = "bash '" + (source.parent_path().parent_path() / "tools" / "gen-demo-media.sh").string() +
                                "' '" + (dir_ / "demo" / "media").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "gen-demo-media.sh failed\n");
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
  Orvanta::Tools::ContentServer server_{{.projectFolder = dir_ / "demo",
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
