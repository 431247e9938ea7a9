#pragma once
// A device with fresh folders and global state on the test host, and captured log lines, for the
// tests of the XR layer and the layers above it. The test support of a layer above adds the resets
// of its own global state (DeviceEnvironment::AddUpperLayerReset).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "appstate/AppLogicCenter.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/NavigationManager.hpp"
#include "content/APICommunicationService.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/TestHost.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"
#include "xr/VRSystemManager.hpp"

#ifndef ORV_SOURCE_DIR
#define ORV_SOURCE_DIR "."
#endif

namespace StartupTest {

namespace fs = std::filesystem;

inline fs::path MakeTempDir(const char* prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

class TempDir {
 public:
  TempDir() : path(MakeTempDir("orv-startup")) {}
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  fs::path path;
};

// Every log line written while it lives.
class LogCapture {
 public:
  LogCapture() {
    token_ = Engine::Debug::logMessageReceived().Subscribe(
        [this](const std::string& text, const std::string&, Engine::LogType type) { lines.push_back({type, text}); });
  }
  ~LogCapture() { Engine::Debug::logMessageReceived().Unsubscribe(token_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  int Count(const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const Line& l) { return l.text.find(text) != std::string::npos; }));
  }
  bool Has(const std::string& text) const { return Count(text) > 0; }
  // Index of the first line containing the text, or -1.
  int IndexOf(const std::string& text) const {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text.find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  struct Line {
    Engine::LogType type;
    std::string text;
  };
  std::vector<Line> lines;

 private:
  Engine::EventToken token_ = 0;
};

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A simulated device with empty folders, the repository's built-in resources and fresh global state.
// RestartProcess() ends the simulated process and starts a new one on the same folders.
class DeviceEnvironment {
 public:
  explicit DeviceEnvironment(double frameRate = 60.0) : frameRate_(frameRate) {
    Engine::Application::profile() = Engine::DeviceProfile{};
    Engine::DeviceFolders& folders = Engine::Application::folders();
    folders.persistentDataPath = (dir.path / "data").string();
    folders.externalStoragePath = (dir.path / "sdcard").string();
    folders.temporaryCachePath = (dir.path / "tmp").string();
    folders.assetsPath = std::string(ORV_SOURCE_DIR) + "/assets";
    Engine::Application::EnsureFolders();
    // A device with its log switched on, so that the tests read every line.
    WriteText(dir.path / "data" / "EnableLog.txt", "true");
    host_.emplace(frameRate_);
    ResetGlobals();
  }
  ~DeviceEnvironment() {
    ZemkoLib::FileManager::Flush();
    host_.reset();
    ResetGlobals();
  }
  DeviceEnvironment(const DeviceEnvironment&) = delete;
  DeviceEnvironment& operator=(const DeviceEnvironment&) = delete;

  Engine::TestHost& host() { return *host_; }

  void RestartProcess() {
    ZemkoLib::FileManager::Flush();
    const int sleepMs = host_->realSleepPerFrameMs();
    host_.reset();
    ResetGlobals();
    host_.emplace(frameRate_);
    host_->SetRealSleepPerFrameMs(sleepMs);  // the new process waits for its network the same way
  }

  // Makes the running XR system a headset that is not high quality (the device video test plays).
  static void UseStandardHeadset() {
    Orvanta::AppVRRuntimeInfo info = Orvanta::VRSystemManager::vrSystem().vrRuntimeInfo();
    info.xrHighQuality = false;
    Orvanta::VRSystemManager::vrSystem().SetVrRuntimeInfo(info);
  }

  fs::path dataPath(const std::string& relative = {}) const { return dir.path / "data" / relative; }

  // Adds the reset of global state above the XR layer; they run last, in the order added.
  static bool AddUpperLayerReset(std::function<void()> reset) {
    UpperLayerResets().push_back(std::move(reset));
    return true;
  }

  TempDir dir;

 private:
  static void ResetGlobals() {
    Engine::Debug::SetFilterLogType(Engine::LogType::Log);
    Engine::Debug::SetLogEnabled(true);
    Orvanta::NavigationManager::ResetForTests();
    ZemkoLib::ObjectPoolSystem::ClearObjectPooling();
    Orvanta::AppLogicCenter::ClearAllValues();
    ZemkoLib::FileDownloader::StopAllDownload();
    ZemkoLib::CacheManager::SetDefaultCacheProcessor();
    Orvanta::DataContainer::ResetForTests();
    Orvanta::VRSystemManager::ResetForTests();
    ZemkoLib::LocalizeReader::ResetInstance();
    Orvanta::APICommunicationService::errorReportLimiter().Reset();
    for (const auto& reset : UpperLayerResets()) reset();
  }
  static std::vector<std::function<void()>>& UpperLayerResets() {
    static std::vector<std::function<void()>> resets;
    return resets;
  }

  double frameRate_;
  std::optional<Engine::TestHost> host_;
};

}  // namespace StartupTest

