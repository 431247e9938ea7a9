#pragma once
// The application object: one engine object that lives for the whole run. Its creation runs the
// start-up (log hook and filter, built-in settings, graphics quality, start log, theme, feature
// asset, analytics, pool parent); it forwards the frame to the XR facade (through XRActions), maps
// the back key, owns the keyed screen-sleep lock, raises the app-wide focus, pause, ready-to-pause
// and tick events, restarts an exhibition installation after a long focus loss, and hosts
// long-running tasks so that they survive engine scene loads.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/XRDeviceTypes.hpp"
#include "engine/Event.hpp"
#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

class AppManager : public Engine::Component {
 public:
  static constexpr const char* KEY_BACK = "back";
  static constexpr const char* BACK_KEY_NAME = "Escape";
  static constexpr int FALLBACK_STORAGE_MB = 4096;

  // What the scene that holds the application object sets on it.
  struct EditorData {
    std::optional<std::string> appSettingTextAsset;        // the built-in application setting (JSON)
    std::optional<std::string> hubDefaultSettingTextAsset;  // the built-in default project setting (JSON)
    // Binds the back key (BACK_KEY_NAME as KEY_BACK) to the given action, before the first frame.
    std::function<void(std::function<void()> onBackButtonUp)> bindBackButton;
    Engine::Transform* objectPoolContainer = nullptr;      // parent of objects parked by the pool
  };

  // What navigation does for the application object: the back key, the exhibition idle restart and
  // the app exit. Installed by navigation; an action that is not installed is skipped.
  struct NavigationActions {
    std::function<void()> doBackClick;
    std::function<void()> exhibitionRestartApp;
    std::function<void()> appExitCalled;
  };
  static inline NavigationActions navigationActions;

  // What the application object asks of the XR layer: the running system, its suggested quality
  // level and stereo view, the view refresh before the first frame, the frame and physics ticks and
  // whether a key is held. Installed by the XR layer before the application object is created;
  // without them the app runs as a device without VR.
  struct XRActions {
    std::function<XRSystemType()> xrSystem;
    std::function<XRHeadDeviceType()> xrHeadDevice;
    std::function<int()> suggestQualityLevel;
    std::function<bool()> vrViewEnabled;
    std::function<void()> refreshVRView;
    std::function<void()> frameTick;
    std::function<void()> physicsTick;
    std::function<bool(const std::string& keyName)> keyHeld;
  };
  static inline XRActions xrActions;

  explicit AppManager(EditorData editorData) : editorData_(std::move(editorData)) {}

  static AppManager* instance() { return instance_.Get(); }
  // No application object: a media scene started on its own.
  static bool IsSceneTestMode() { return instance() == nullptr; }

  static inline Engine::Event<bool> onAppFocusEvent;         // XR focus changed; true when focused
  static inline Engine::Event<bool> onAppReadyToPauseEvent;  // every sleep-lock change; true when no key holds it
  static inline Engine::Event<bool> onAppPauseEvent;         // the engine paused (true) or resumed the app
  static inline Engine::Event<> onAppTickEvent;              // first thing late in every frame

  // Adds or removes a key of the screen-sleep lock; nothing without an application object.
  static void SetPreventSleep(bool prevent, const std::string& preventKey);
  // Whether the screen's sleep time-out is "never" right now.
  static bool screenNeverSleeps() { return screenNeverSleeps_; }
  const std::set<std::string>& preventSleepKeys() const { return preventSleepKeys_; }

  // The XR system's focus changed: raises onAppFocusEvent and applies the exhibition restart rule.
  void FireAppFocusChangeEvent(bool isFocused);

  // Free storage in whole megabytes; 4096 (logged) when the platform cannot tell.
  static int GetAvailableStorageSpaceMB();
  // The engine's log hook: an exception is reported to the server with error id 0.
  void ReportAppException(const std::string& condition, const std::string& stackTrace, Engine::LogType type);
  // Calls callBack once after the given (scaled) seconds; the task lives on the application object.
  Engine::TaskHandle DelayMethod(float second, std::function<void()> callBack);
  // Theme, feature asset and analytics.
  void InitExtraFeature();
  void BackButtonStateUp();
  // The graphics quality level applied at start.
  static int qualityLevel() { return qualityLevel_; }

  // The process's command-line arguments (set by the program's entry point).
  static void SetCmdArgs(std::vector<std::string> args) { cmdArgs_ = std::move(args); }
  std::vector<std::string> GetCmdArgs() const { return cmdArgs_; }

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnFixedStep() override;
  void OnLateFrame() override;
  void OnPause(bool paused) override;
  void OnFocus(bool focused) override;
  void OnQuit() override;
  void OnDestroy() override;

 private:
  void LoadInitialSetting();
  void SetQuality();
  void LogAppStartInfo();
  void ApplySleepLock();

  EditorData editorData_;
  std::set<std::string> preventSleepKeys_;
  std::optional<double> focusLostAt_;  // real seconds; empty while focus is not lost
  Engine::EventToken logHookToken_ = 0;

  inline static Engine::Ref<AppManager> instance_;
  inline static bool screenNeverSleeps_ = false;
  inline static int qualityLevel_ = 0;
  inline static std::vector<std::string> cmdArgs_;
};

}  // namespace Orvanta
