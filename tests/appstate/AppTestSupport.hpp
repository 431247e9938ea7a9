#pragma once
// A fresh application world for the tests of the app state and the layers above it: the engine's
// test host, a temporary persistent data folder, the default device (its log unfiltered) and every
// process-wide facade reset before and after the test. The test support of a layer above adds the
// resets of its own facades (AddUpperLayerReset).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "appstate/AppAnalytic.hpp"
#include "appstate/AppFeatureAsset.hpp"
#include "appstate/AppManager.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "content/ProjectDataRoot.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/TestHost.hpp"
#include "engine/platform/PicoSdk.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/net/CacheManager.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "tests/content/ContentTestSupport.hpp"

namespace OrvantaTest {

class AppWorld {
 public:
  AppWorld() {
    ResetFacades();
    Engine::Application::profile() = Engine::DeviceProfile{};
    // A developer build logs everything; the store build's filter has tests of its own.
    Engine::Application::profile().installMode = Engine::ApplicationInstallMode::DeveloperBuild;
    Engine::Application::folders().persistentDataPath = dir.path.string();
    Orvanta::ProjectDataRoot::Reset();  // the project files follow the installed cache processor
    ZemkoLib::CacheManager::SetDefaultCacheProcessor();
  }
  ~AppWorld() {
    ZemkoLib::FileManager::Flush();
    hostStorage.reset();  // objects go first: they may still be subscribed to the facades
    ResetFacades();
  }
  AppWorld(const AppWorld&) = delete;
  AppWorld& operator=(const AppWorld&) = delete;

  // Adds the reset of a facade above the app state; they run first, in the order added.
  static bool AddUpperLayerReset(std::function<void()> reset) {
    UpperLayerResets().push_back(std::move(reset));
    return true;
  }

  static void ResetFacades() {
    Orvanta::AppManager::navigationActions = {};
    for (const auto& reset : UpperLayerResets()) reset();
    Orvanta::AppAnalytic::ResetForTests();
    Orvanta::DataContainer::ResetForTests();
    Orvanta::AppFeatureAsset::ResetForTests();
    Orvanta::DefaultMediaAssetContainer::ResetForTests();
    Engine::Platform::PicoSdk::ResetForTests();
    Engine::Debug::SetFilterLogType(Engine::LogType::Log);
    Engine::Debug::SetLogEnabled(true);
  }

  std::filesystem::path Path(const std::string& name) const { return dir.path / name; }
  bool Exists(const std::string& name) const {
    ZemkoLib::FileManager::Flush();
    return std::filesystem::exists(Path(name));
  }
  // The file's text once every queued save is written.
  std::string Read(const std::string& name) const {
    ZemkoLib::FileManager::Flush();
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(Path(name).parent_path());
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  TempDir dir;
  std::optional<Engine::TestHost> hostStorage{std::in_place, 60.0};
  Engine::TestHost& host = *hostStorage;

 private:
  static std::vector<std::function<void()>>& UpperLayerResets() {
    static std::vector<std::function<void()>> resets;
    return resets;
  }
};

}  // namespace OrvantaTest
