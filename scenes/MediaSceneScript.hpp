#pragma once
// The life cycle of an open media scene, shared by the image, video and native 3D scenes: resolve
// the selected scene record and its main medium, build the media mesh, run the start command, load
// the medium, give the HUD its controls, create the interaction elements, register the scene's
// logic variables, wait until every loader has finished, fade in and start showing the elements;
// on request fade out and release what was registered. Loaders report failures through one
// callback that logs, reports to the server and queues a message for the user.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appstate/MediaSceneScriptBase.hpp"
#include "content/ErrorCallbackDel.hpp"
#include "content/MediaSourceData.hpp"
#include "content/MediaSourceUrlStruct.hpp"
#include "engine/Task.hpp"
#include "scenes/MediaMesh.hpp"
#include "scenes/MediaSceneOnOffAnim.hpp"
#include "scenes/SceneElements.hpp"
#include "scenes/TimeRef.hpp"

namespace Orvanta {

// A scene and medium to run a media scene on its own (without the application object).
struct TestSceneData {
  std::shared_ptr<SceneDataModel> scene;
  MediaSourceData mainSource;
  MediaSourceUrlStruct mediaUrl;
  int startPosMS = 0;
  bool autoPlay = true;
};

class MediaSceneScript : public MediaSceneScriptBase {
 public:
  MediaSceneScript();

  // Editor data.
  MediaMeshAsset mediaMeshAssetObject;
  Engine::Ref<MediaSceneOnOffAnim> sceneOpenCloseAnim;
  std::optional<TestSceneData> sceneTestData;

  // State.
  bool singleSceneDebug = false;
  std::optional<MediaSourceData> usedMediaSource;
  std::optional<SceneCommandModel> endCommandOverride;
  MediaSourceUrlStruct mediaFileUrl;
  std::string mediaFileLocalPath;
  Engine::Ref<MediaMeshController> meshController;
  Engine::Ref<MediaInteractionManagerBase> mediaInteractiveManager;
  int loadingCount = 0;
  ErrorCallbackDel ErrorCallback;

  // The script of the open scene when it is one of these; null otherwise.
  static MediaSceneScript* current() { return dynamic_cast<MediaSceneScript*>(currentScene()); }

  virtual bool isStereo() const { return false; }
  virtual bool shouldFilePathWithPrefix() const { return true; }
  virtual TimeRef* timeRef() const { return nullptr; }
  bool isMediaStreaming() const;

  void LoadNewScene() override;
  void RefreshCurrentScene() override;
  void CloseCurrentScene(bool immediate) override;
  void OnSceneEnd();
  void SceneErrorReceived(int errorId, const std::string& userMsg, const std::string& techMsg, const std::string& stackTrace);

  // What the HUD shows for this scene: its command buttons, the library button, the stall indicator.
  std::vector<std::shared_ptr<MediaInteractionDataModel>> GetMIControlElementCollection() const;

  void OnCreate() override;
  void OnStart() override;

 protected:
  virtual void RefreshMediaInfo();
  virtual void CreateTestEnvironment();
  virtual void LoadMediaMesh();
  virtual void LoadSceneMedia() = 0;
  virtual void RefreshCurrentMedia() {}
  virtual void LoadMediaInteraction_InitManager();
  virtual bool IsLoadFinished() const;
  virtual Engine::Task LoadSceneFinish_Extra();

  // The view angle from the medium's view parameters "xAngle" and "yAngle" (defaults 360 and 180;
  // a text that does not parse gives 0); zero without view parameters.
  Engine::Vector2 ReadViewAngle() const;

  // Lowers loadingCount when it goes, on every path out of a loader.
  struct LoadingScope {
    Engine::Ref<MediaSceneScript> scene;
    explicit LoadingScope(MediaSceneScript* s) : scene(s) { ++s->loadingCount; }
    ~LoadingScope() {
      if (auto* s = scene.Get()) --s->loadingCount;
    }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
  };

 private:
  void OnSceneStart();
  void LoadHUDControl();
  void LoadMediaInteraction();
  void LoadLogicVariable();
  void LoadSceneFinish();
  Engine::Task WaitForLoadFinish();
  Engine::Task WaitForSceneClose();

  // The scene test's local medium is missing: the scene is never opened.
  bool testMediumMissing_ = false;
};

// The user message of a failed medium: "Error_Media_Not_Exist" when its URL is empty, else the key.
std::string MediaErrorUserMessage(const MediaSourceUrlStruct& url, const char* notPlayableKey);

}  // namespace Orvanta
