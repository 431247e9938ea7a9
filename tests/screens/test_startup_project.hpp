#pragma once
// The start-up on the test host against the project's own content server: a small project whose
// root document states the file sizes the tests need (the files are sparse), the player's
// engine scenes, and helpers that step until something is shown and answer dialogs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "screens/DownloadDialogScript.hpp"
#include "screens/EngineScenes.hpp"
#include "appstate/NavigationManager.hpp"
#include "screens/PrepareSceneScript.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "appstate/MediaSceneScriptBase.hpp"
#include "test_startup_support.hpp"
#include "tools/content-server/ContentServer.hpp"
#include "ui/SimpleDialogMesh.hpp"
#include "ui/UserHUDManager.hpp"

namespace StartupTest {

struct ProjectShape {
  std::string startMime = "video/mp4";  // the start scene's medium
  std::string startQuality = "fullHD";  // the quality key of its one file
  std::int64_t startFileBytes = 2048;   // the start medium's size as the root document states it
  bool enableStreaming = false;         // the project's default of the user setting
  bool downloadAllAtStart = false;      // the project's default of "download all media at start"
};

inline std::string RootDocument(const ProjectShape& shape) {
  return R"({
  "updated": 1735210800,
  "loadingStory": [ { "pos": 1, "text": "Loading [percent]", "duration": 1000, "next": -1 } ],
  "settings": { "resetTimer": 5000, "enableStreaming": )" + std::string(shape.enableStreaming ? "true" : "false") +
         R"(, "optionAutoDownload": )" + std::string(shape.downloadAllAtStart ? "true" : "false") + R"(, "startScene": 1 },
  "variables": [ { "var": "score", "value": "3", "scope": "persistent", "scopeObjectId": 0 } ],
  "media": [
    { "mediaId": 10, "name": "start.mp4", "mime": ")" + shape.startMime + R"(", "created": "2024-11-02T09:15:00Z",
      "vrType": "360", "urls": { ")" + shape.startQuality + R"(": "${SERVER}/media/start.mp4" },
      "filesizes": { ")" + shape.startQuality + R"(": )" + std::to_string(shape.startFileBytes) + R"( } },
    { "mediaId": 11, "name": "second.jpg", "mime": "image/jpeg", "created": "2024-11-02T09:15:00Z",
      "vrType": "360", "urls": { "raw": "${SERVER}/media/second.jpg" }, "filesizes": { "raw": 1024 } }
  ],
  "scenes": [
    { "sceneId": 1, "title": "Start", "lastUpdate": "2024-12-20T18:30:00Z", "contentMedia": 10, "yaw": 0, "meta": {},
      "hotspots": [], "controls": [] },
    { "sceneId": 2, "title": "Second", "lastUpdate": "2024-12-20T18:30:00Z", "contentMedia": 11, "yaw": 30, "meta": {},
      "hotspots": [], "controls": [] }
  ]
})";
}

class StartupFixture : public ::testing::Test {
 protected:
  StartupFixture() : server_(ServerOptions(env.dir.path)) {
    WriteProject({});
    EXPECT_TRUE(server_.Start());
    env.host().SetRealSleepPerFrameMs(1);
  }

  static Orvanta::Tools::ContentServerOptions ServerOptions(const fs::path& dir) {
    return {.projectFolder = dir / "project", .stateFolder = dir / "state", .log = [](const std::string&) {}};
  }

  void WriteProject(const ProjectShape& shape) {
    const fs::path project = env.dir.path / "project";
    WriteText(project / "root.json", RootDocument(shape));
    // The files have the sizes the document states (sparse on disk): a download of another size fails.
    WriteText(project / "media" / "start.mp4", "start medium bytes");
    fs::resize_file(project / "media" / "start.mp4", static_cast<std::uintmax_t>(shape.startFileBytes));
    WriteText(project / "media" / "second.jpg", "second medium bytes");
    fs::resize_file(project / "media" / "second.jpg", 1024);
  }

  // Starts the player in its first engine scene, talking to the test's server.
  void StartPlayer() {
    Orvanta::EngineScenes::RegisterAll();
    Orvanta::EngineScenes::SetApiUrlOverride(server_.baseUrl());
    Engine::SceneManager::LoadScene(Orvanta::NavigationManager::SCENE_SPLASH);
  }

  static const Orvanta::MediaSceneScriptBase* OpenedScene() {
    const Orvanta::MediaSceneScriptBase* scene = Orvanta::MediaSceneScriptBase::currentScene();
    return scene && scene->isOpened() ? scene : nullptr;
  }
  static int OpenedSceneId() {
    const Orvanta::MediaSceneScriptBase* scene = OpenedScene();
    return scene && scene->usedScene() ? scene->usedScene()->id : 0;
  }

  bool StepUntil(const std::function<bool()>& cond, int maxFrames = 3000) { return env.host().StepUntil(cond, maxFrames); }
  bool StepUntilOpened(int maxFrames = 3000) {
    return StepUntil([] { return OpenedScene() != nullptr; }, maxFrames);
  }

  static Orvanta::DialogBase* CurrentDialog() {
    const Orvanta::UserHUDManager* hud = Orvanta::UserHUDManager::instance();
    const Orvanta::PersistantWorldHUDManager* dialogs = hud ? hud->persistWorldHUDManager.Get() : nullptr;
    Orvanta::DialogBase* dialog = dialogs ? dialogs->currentDialog() : nullptr;
    return dialog && !dialog->closed() ? dialog : nullptr;
  }
  static Orvanta::SimpleDialogMesh* CurrentSimpleDialog() { return dynamic_cast<Orvanta::SimpleDialogMesh*>(CurrentDialog()); }
  static Orvanta::DownloadDialogScript* CurrentDownloadDialog() {
    return dynamic_cast<Orvanta::DownloadDialogScript*>(CurrentDialog());
  }
  bool StepUntilSimpleDialog(int maxFrames = 3000) {
    return StepUntil([] { return CurrentSimpleDialog() != nullptr; }, maxFrames);
  }

  static std::string Text(const char* key) { return ZemkoLib::LocalizeReader::GetString(key); }
  static bool IsShown(const Engine::Ref<Engine::UI::Text>& text) {
    return text && text->gameObject()->activeInHierarchy();
  }

  static Orvanta::DataContainer& Data() { return Orvanta::DataContainer::instance(); }

  DeviceEnvironment env;
  LogCapture log;
  Orvanta::Tools::ContentServer& server() { return server_; }
  // Error reports other than those of the opened scene's medium (510 image, 521 and 522 video):
  // the projects of these tests carry no playable media.
  std::size_t ReportCountBesidesSceneMedia() const {
    std::size_t n = 0;
    for (const auto& r : server_.Requests()) {
      if (r.path != "/api/device/report") continue;
      auto code = r.fields.find("errorCode");
      const std::string c = code == r.fields.end() ? "" : code->second;
      if (c != "510" && c != "521" && c != "522") ++n;
    }
    return n;
  }

 private:
  Orvanta::Tools::ContentServer server_;
};

}  // namespace StartupTest
