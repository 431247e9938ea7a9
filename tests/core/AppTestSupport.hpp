#pragma once
// A fresh application world for the tests of the application core, the XR facade and the media
// scenes: the engine's test host, a temporary persistent data folder, the default device (its log
// unfiltered) and every process-wide facade reset before and after the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "content/ProjectDataRoot.hpp"
#include "core/AppAnalytic.hpp"
#include "core/AppFeatureAsset.hpp"
#include "core/AppManager.hpp"
#include "core/DataContainer.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/TestHost.hpp"
#include "engine/platform/PicoSdk.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/net/CacheManager.hpp"
#include "scenes/DefaultMediaAssetContainer.hpp"
#include "tests/content/ContentTestSupport.hpp"
#include "xr/VRSystemManager.hpp"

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

  static void ResetFacades() {
    Orvanta::AppManager::navigationActions = {};
    Orvanta::VRSystemManager::ResetForTests();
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
};

}  // namespace OrvantaTest
