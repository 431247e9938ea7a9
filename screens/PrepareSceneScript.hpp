#pragma once
// The prepare screen ("10Prepare"): binds the active project to its own cache and scene catalogue,
// waits for the device video test and the project data, decides whether the start scene (or every
// scene) is downloaded first or streamed - asking the user above 50 MB - shows the download
// progress, falls back to the cached catalogue when the data cannot be loaded, and after at least
// 3 s fades out and opens the start scene. Errors show a dialog (a retry for ids 100 to 299) and
// are reported to the server with up to 5 repeats.
#include <memory>
#include <string>

#include "content/SceneDataModel.hpp"
#include "content/ErrorCallbackDel.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/Texture.hpp"
#include "engine/ui/Canvas.hpp"
#include "foundation/util/SimpleSwitchAnimationBase.hpp"

namespace Orvanta {

class APIUpdater;
class CheckVideoCompatScript;
class DefaultSphereTextureSetter;
class DownloadDialogScript;
class PrepareSceneDialogProcessor;
class PrepareStatusController;

// The screen's fade: on shows the screen, off fades it to black.
class PrepareScreenFade : public ZemkoLib::SimpleSwitchAnimationBase {
 public:
  Engine::Ref<Engine::CanvasGroup> fadeGroup;  // a black cover: its alpha is 1 - value

 protected:
  float valueSpeed() const override { return 6.f; }
  bool defaultStatus() const override { return true; }
  void UpdateValue(float value) override;
};

class PrepareSceneScript : public Engine::Component {
 public:
  static constexpr double MINIMUM_WAIT_SECONDS = 3.0;
  static constexpr const char* SLEEP_KEY = "PrepareSceneScript";
  static constexpr int ERROR_NO_START_SCENE = 410;
  static constexpr int ERROR_START_SCENE_BLOCKED = 411;
  static constexpr int REPORT_REPEATS = 5;

  // Set with the screen.
  Engine::Ref<APIUpdater> apiUpdater;
  Engine::Ref<CheckVideoCompatScript> videoTestScript;
  Engine::Ref<PrepareStatusController> prepareController;
  Engine::Ref<DefaultSphereTextureSetter> textureSetter;
  Engine::TexturePtr multiHubSphereTexture;
  Engine::TexturePtr splashTexture;
  Engine::Ref<ZemkoLib::SimpleSwitchAnimationBase> sceneOpenCloseAnim;
  const Engine::Prefab* downloadDialogTemplate = nullptr;
  Engine::Ref<PrepareSceneDialogProcessor> dialogProcessor;
  bool stayInSplashToTest = false;

  // Run-time state.
  bool dataLoaded = false;
  bool dataLoadSuccess = false;
  bool downloadAllMedia = false;
  bool cachingFirstScreen = false;
  bool dialogAnswered = false;
  bool dialogAnswerStreaming = false;
  bool errorMark = false;
  bool blockStart = false;
  std::shared_ptr<SceneDataModel> startScene;
  std::shared_ptr<SceneDataModel> downloadScene;
  double startTime = 0;  // unscaled seconds when the wait for the data began
  float totalFileSize = 0;  // MB
  Engine::Ref<DownloadDialogScript> downloadDialog;

  // This screen's failure handler.
  ErrorCallbackDel ErrorCallback;

  // The screen that is open, if any.
  static PrepareSceneScript* current() { return current_.Get(); }

  // Sends an error report; while online a failed send is repeated, up to 5 times.
  static void ReportError(int errorId, const std::string& errorUserMsg, const std::string& errorTechMsg,
                          const std::string& stackTrace, int count);
  // The XR system's name as the analytics screen name shows it.
  static std::string AnalyticXRName();

  void OnPrepareErrorAction(int errorId, const std::string& errorUserMsg, const std::string& errorTechMsg,
                            const std::string& stackTrace);
  void ProcessDialogResult(int downloadSceneId);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Engine::Task PrepareSequence();
  Engine::Task DelaySwitchScene();
  Engine::Task ShowDownloadProgress(int sceneId);
  void OnDataLoadedSuccess();
  void OnDataLoadError(int errorId, const std::string& techMsg, const std::string& stackTrace);
  void AnalyseData();
  void DecideDownload();
  void ShowOptionDialog(float downloadFileSize);

  Engine::EventToken dataLoadedToken_ = 0;
  Engine::EventToken dataLoadErrorToken_ = 0;
  inline static Engine::Ref<PrepareSceneScript> current_;
};

}  // namespace Orvanta
