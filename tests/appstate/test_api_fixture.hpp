#pragma once
// A fixture for code that talks to the content server: the server on 127.0.0.1 over a temporary
// project folder, a fresh data folder and global state per test, an active and a built-in
// application setting pointing at the server, and frames that deliver the HTTP completions.
// Shared by the API client tests and the logic-store tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/APICommunicationService.hpp"
#include "appstate/DataContainer.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Loop.hpp"
#include "engine/TestHost.hpp"
#include "engine/net/WebRequest.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/BaseCommunication.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "tests/support/LogLines.hpp"
#include "tools/content-server/ContentServer.hpp"

namespace OrvantaApiTest {

using LogLines = OrvantaTest::LogLines;

// What an ErrorCallbackDel received.
struct Failure {
  int calls = 0;
  int errorId = 0;
  std::string userMessage;
  std::string techMessage;
  std::string stackTrace;

  Orvanta::ErrorCallbackDel Callback() {
    return [this](int id, const std::string& user, const std::string& tech, const std::string& stack) {
      ++calls;
      errorId = id;
      userMessage = user;
      techMessage = tech;
      stackTrace = stack;
    };
  }
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The JSON objects of a ".jsonl" file, one per line.
inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path) {
  std::vector<nlohmann::json> objects;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) objects.push_back(nlohmann::json::parse(line));
  return objects;
}

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("orv-api-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(dataFolder());
    std::filesystem::create_directories(projectFolder());

    savedFolders_ = Engine::Application::folders();
    savedProfile_ = Engine::Application::profile();
    Engine::Application::folders().persistentDataPath = dataFolder().string();
    Engine::Application::folders().assetsPath = std::string(ORV_SOURCE_DIR) + "/assets";
    Engine::Application::profile() = Engine::DeviceProfile{};
    ZemkoLib::PlatformSpec::ResetForTests();
    Orvanta::DataContainer::ResetForTests();
    ZemkoLib::LocalizeReader::ResetInstance();
    Orvanta::APICommunicationService::errorReportLimiter().Reset();

    server = std::make_unique<Orvanta::Tools::ContentServer>(Orvanta::Tools::ContentServerOptions{
        .projectFolder = projectFolder(), .stateFolder = root_ / "state", .port = 0, .threads = 32,
        .log = [](const std::string&) {}});
    ASSERT_TRUE(server->Start());
    pump_ = Engine::Loop::AddPump(Engine::LoopPhase::Completions, [] { Engine::WebRequest::PollAll(); });
    host.SetRealSleepPerFrameMs(1);  // the transfers run on the network thread

    setting = std::make_shared<Orvanta::AppSettingModel>();
    setting->apiUrl = server->baseUrl();
    Orvanta::DataContainer::instance().SetAppSettingSelf(setting);
    Orvanta::DataContainer::instance().SetAppSetting(setting);
  }

  void TearDown() override {
    server->Stop();
    Engine::WebRequest::PollAll();
    Engine::Loop::RemovePump(Engine::LoopPhase::Completions, pump_);
    ZemkoLib::FileManager::Flush();
    ZemkoLib::CommunicationSettings::timeOutSeconds = 60;
    Orvanta::DataContainer::ResetForTests();
    ZemkoLib::LocalizeReader::ResetInstance();
    Engine::Application::folders() = savedFolders_;
    Engine::Application::profile() = savedProfile_;
    ZemkoLib::PlatformSpec::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::filesystem::path dataFolder() const { return root_ / "data"; }
  std::filesystem::path projectFolder() const { return root_ / "project"; }
  std::filesystem::path scratchFolder() const { return root_ / "scratch"; }

  // Serves a file of the project folder ("root.json", "registration.json", ...).
  void ServeProjectFile(const std::string& name, const std::string& text) { WriteText(projectFolder() / name, text); }
  void ServeDemoFile(const std::string& name) {
    ServeProjectFile(name, ReadText(std::filesystem::path(ORV_SOURCE_DIR) / "assets/demo" / name));
  }

  // Runs frames until cond() holds, then a few more to catch a second callback.
  bool FinishWhen(const std::function<bool()>& cond) {
    const bool held = host.StepUntil(cond, 20000);
    host.Step(5);
    return held;
  }
  // Runs enough frames for an exchange that should have called back by now.
  void Settle() { host.Step(60); }

  static std::string Text(std::string_view key) { return ZemkoLib::LocalizeReader::GetString(key); }

  Engine::TestHost host{60.0};
  std::unique_ptr<Orvanta::Tools::ContentServer> server;
  std::shared_ptr<Orvanta::AppSettingModel> setting;

 private:
  std::filesystem::path root_;
  Engine::DeviceFolders savedFolders_;
  Engine::DeviceProfile savedProfile_;
  Engine::EventToken pump_ = 0;
};

}  // namespace OrvantaApiTest
