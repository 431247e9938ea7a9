#pragma once
// Moves the user between the engine scenes of the app and the media scenes of a project: opens a
// media scene by id (after checking that it may be opened) in the engine scene for its medium,
// keeps a back stack, handles the back key with its one-shot override and the quit question, runs
// the navigation commands, restarts the project or returns to the project library with a full
// clear of the run-time state, restarts an idle exhibition device, and raises the app-exit event.
// A process-wide singleton, created on first use.
//
//   NavigationManager::StartLoadScene(sceneId, false, 0, true, true, std::nullopt);
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/SceneCommandModel.hpp"
#include "appstate/CommandExecuter.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "engine/Event.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

struct SceneStackStatus {
  int sceneId = 0;
  bool isStreaming = false;
  bool operator==(const SceneStackStatus&) const = default;
};

// A back-key override: one action under a key; two overrides are the same when their keys are.
struct BackOverrideAction {
  std::string key;
  std::function<void()> action;
};

class NavigationManager {
 public:
  static constexpr const char* SCENE_SPLASH = "03SplashSphere";
  static constexpr const char* SCENE_PROJECT_LIBRARY = "05ProjectLibrary";
  static constexpr const char* SCENE_PREPARE = "10Prepare";
  static constexpr const char* SCENE_IMAGE = "20ImageScene";
  static constexpr const char* SCENE_IMAGE_STEREO = "21ImageStereoScene";
  static constexpr const char* SCENE_VIDEO = "30VideoScene";
  static constexpr const char* SCENE_VIDEO_STEREO = "31VideoStereoScene";
  static constexpr const char* SCENE_NATIVE = "40EngineNativeScene";

  static NavigationManager& instance();
  static bool HasInstance();
  static void CallForInstance() { instance(); }
  // Drops the singleton with its command handlers and subscriptions (tests).
  static void ResetForTests();

  ~NavigationManager();
  NavigationManager(const NavigationManager&) = delete;
  NavigationManager& operator=(const NavigationManager&) = delete;

  // Opens a media scene; a refusal is logged and changes nothing.
  static void StartLoadScene(int sceneId, bool useStream, int startTime, bool processStack, bool autoPlay,
                             std::optional<SceneCommandModel> overrideEndAction);
  // Whether the scene (video or image) could be opened now, from the cache or streamed.
  static bool CanStartLoadScene(int sceneId, bool canStream);
  // The engine scene that shows a medium; empty for a medium no media scene shows.
  static std::string EngineSceneFor(const MediaSourceData& source);

  static void DoBackClick() { instance().BackClicked(); }
  void BackClicked();
  void BackClicked_ConfirmQuit(bool confirm);
  // Pops and reopens the last scene; false when the stack is empty.
  bool BackToLastScene();

  static void SetOverrideBackAction(BackOverrideAction newAction);
  // Clears the override only when it is the given one.
  static void UnsetOverrideBackAction(const BackOverrideAction& oldAction);
  static bool HasOverrideBackAction() { return instance().backOverrideAction_.has_value(); }

  static void ExhibitionRestartApp();
  static void AppExitCalled() { instance().onAppExitEvent.Raise(); }
  // Clears the run-time state: pools, logic values, HUD elements, memory cache, downloads, the
  // selected scene, the user messages and the back stack, in this order.
  void ClearData();

  // Command handlers.
  static void DoSceneBack(const CommandExecuter::CommandParameter& param);
  static void SceneJump(const CommandExecuter::CommandParameter& param);
  static void DoSceneHome(const CommandExecuter::CommandParameter& param);
  static void ReturnToProjectLibrary(const CommandExecuter::CommandParameter& param);
  static void RestartHub(const CommandExecuter::CommandParameter& param);

  Engine::Event<> onAppExitEvent;

  // What navigation asks of the HUD above it: the quit question (its text is asked for only when a
  // HUD shows it) and clearing the HUD's elements. Installed by the HUD manager; an action that is
  // not installed is skipped, as when there is no HUD.
  struct HUDActions {
    std::function<void(const std::function<std::string()>& text, std::function<void(bool)> onAnswer)> showQuitDialog;
    std::function<void()> clearElements;
  };
  static inline HUDActions hudActions;
  // What navigation asks of the user rig above it: turning the user and resetting the rotation.
  // Installed by the rig; skipped when not installed, as when there is no rig.
  struct RigActions {
    std::function<void(float angleDegree)> rotateUserHorizontal;
    std::function<void(bool horizontal, bool vertical)> resetUserRotation;
  };
  static inline RigActions rigActions;

  const std::vector<SceneStackStatus>& backStack() const { return backStack_; }
  bool exitDialogShowed() const { return exitDialogShowed_; }
  bool sceneIsLoading() const { return sceneIsLoading_; }

 private:
  NavigationManager();
  void StartLoadScene_Prepare(const SceneDataPtr& newScene, const MediaSourceData& newMainSource, bool isStreaming,
                              int startTime, bool processStack, bool autoPlay,
                              std::optional<SceneCommandModel> overrideEndAction);
  Engine::Task LoadSceneTask(SceneDataPtr oldScene, SceneDataPtr newScene, std::string engineSceneName);
  static Engine::Task CloseCurrentScene();
  Engine::Task RestartCurrentHub();
  Engine::Task BackToProjectLibrary();
  static void OpenFromCommand(int sceneId);

  std::optional<BackOverrideAction> backOverrideAction_;
  std::vector<SceneStackStatus> backStack_;
  bool exitDialogShowed_ = false;
  bool sceneIsLoading_ = false;
  Engine::EventToken sceneLoadedToken_ = 0;
  Engine::EventToken exitToken_ = 0;
  std::vector<std::pair<CommandType, Engine::EventToken>> commandTokens_;
};

}  // namespace Orvanta
