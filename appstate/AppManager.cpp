/*
 * Runs the application object's life from start-up through frame ticks, focus and sleep handling
 * to shutdown. OnCreate makes the first object the shared instance, hooks the log, and loads the
 * built-in settings before it picks a quality level, logs the device and starts the features.
 * Settings go into DataContainer, where the focus rule later reads the exhibition reset time. XR
 * and navigation are reached through static sets of functions whose empty entries are skipped or
 * answered with a default, so the XR ones must be installed before OnCreate to influence the
 * quality level.
 */
#include "appstate/AppManager.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "appstate/AppAnalytic.hpp"
#include "appstate/AppFeatureAsset.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "content/APICommunicationService.hpp"
#include "content/AppDeviceInfoModel.hpp"
#include "content/AppFeatureOption.hpp"
#include "content/IdentifierMask.hpp"
#include "content/LogService.hpp"
#include "engine/Application.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"

namespace Orvanta {

namespace {

constexpr const char* kPrepareSceneName = "10Prepare";

// The engine's quality levels by index.
const char* QualityLevelName(int level) {
  static constexpr const char* names[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  // The range check keeps an unexpected level from indexing outside the table: 3 gives "High",
  // while -1 or 6 gives "Custom".
  return level >= 0 && level < static_cast<int>(std::size(names)) ? names[level] : "Custom";
}

// The check matters because calling an empty std::function throws std::bad_function_call.
void Run(const std::function<void()>& action) {
  if (action) action();
}

// An XR answer, or the one of a device without VR while the XR layer has installed none.
template <class R, class... Args, class... Given>
R AskXR(const std::function<R(Args...)>& question, R withoutXR, Given&&... given) {
  // R is deduced from both the function and the fallback, so the two must agree exactly, as int
  // and 0 do for suggestQualityLevel.
  return question ? question(std::forward<Given>(given)...) : withoutXR;
}

XRSystemType RunningXRSystem() { return AskXR(AppManager::xrActions.xrSystem, XRSystemType::NoneVR); }

// A built-in setting text parsed by the server client's reader; null (logged) when it is missing or
// unreadable, so that the start goes on with a default.
const char* ReachabilityName(Engine::NetworkReachability reachability) {
  switch (reachability) {
    case Engine::NetworkReachability::NotReachable: return "NotReachable";
    case Engine::NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case Engine::NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "Unknown";
}

const char* InstallModeName(Engine::ApplicationInstallMode mode) {
  switch (mode) {
    case Engine::ApplicationInstallMode::Store: return "Store";
    case Engine::ApplicationInstallMode::DeveloperBuild: return "DeveloperBuild";
    case Engine::ApplicationInstallMode::Adhoc: return "Adhoc";
    case Engine::ApplicationInstallMode::Enterprise: return "Enterprise";
    case Engine::ApplicationInstallMode::Editor: return "Editor";
    case Engine::ApplicationInstallMode::Unknown: break;
  }
  return "Unknown";
}

// The return type is whatever parse returns, which must be a pointer type that accepts nullptr.
// Only std::invalid_argument is turned into null here; another exception from the parser passes on
// to the caller.
template <class Parse>
auto ParseBuiltInSetting(Parse parse, const std::optional<std::string>& text, const char* what)
    -> decltype(parse(std::string_view())) {
  if (!text) return nullptr;
  try {
    return parse(*text);
  } catch (const std::invalid_argument& e) {
    Engine::Debug::LogErrorFormat("AppManager.LoadInitialSetting(): {0} unreadable, using the default. Error={1}",
                                  what, e.what());
    return nullptr;
  }
}

}  // namespace

void AppManager::OnCreate() {
  // A second application object destroys itself and returns before it hooks the log or touches
  // shared state, so the first one stays the instance.
  if (AppManager* existing = instance(); existing && existing != this) {
    Engine::Object::Destroy(gameObject());
    return;
  }
  instance_ = this;
  DataContainer::InstallAppStateView();
  Engine::DontDestroyOnLoad(gameObject());
  // Hooked before the settings load so that exceptions logged during the rest of start-up are
  // reported too. The handler captures this, which is why OnDestroy has to unsubscribe it.
  logHookToken_ = Engine::Debug::logMessageReceived().Subscribe(
      [this](const std::string& condition, const std::string& stackTrace, Engine::LogType type) {
        ReportAppException(condition, stackTrace, type);
      });
  LogService::SetLogAvailability();
  LoadInitialSetting();
  SetQuality();
  LogAppStartInfo();
  InitExtraFeature();
  ZemkoLib::ObjectPoolSystem::SetPoolingParent(editorData_.objectPoolContainer);
}

void AppManager::LoadInitialSetting() {
  DataContainer& data = DataContainer::instance();
  // A setting already present in DataContainer is kept; the built-in text only fills a gap. The
  // same holds for the project setting below, and the two are decided separately.
  if (!data.appSetting) {
    if (!editorData_.appSettingTextAsset)
      Engine::Debug::LogError("AppManager.LoadInitialSetting(): appSettingTextAsset not exist, using an empty setting.");
    auto setting = ParseBuiltInSetting(APICommunicationService::GetAppSettingFromText, editorData_.appSettingTextAsset,
                                       "appSettingTextAsset");
    if (!setting) setting = std::make_shared<AppSettingModel>();
    data.SetAppSettingSelf(setting);
    data.SetAppSetting(setting);
    // The device version comes from the setting, so this must run before LogAppStartInfo prints
    // appVersion.
    data.appDeviceInfo->SetVersion(setting->appDevVersion);
  }
  if (data.hubSetting) return;
  if (!editorData_.hubDefaultSettingTextAsset)
    Engine::Debug::LogWarning("AppManager.LoadInitialSetting(): hubDefaultSettingTextAsset not exist, create app default.");
  auto hubDefault = ParseBuiltInSetting(APICommunicationService::GetHubSettingFromText,
                                        editorData_.hubDefaultSettingTextAsset, "hubDefaultSettingTextAsset");
  data.SetHubSetting(hubDefault ? hubDefault : HubSettingModel::CreateDefault(), false);
}

void AppManager::SetQuality() {
  int level = 0;
  if (Engine::Application::isEditor()) {
    level = 3;
  } else if (RunningXRSystem() != XRSystemType::NoneVR) {
    // An XR system that suggests no level gets 0, the same as a mobile device without XR.
    level = AskXR(xrActions.suggestQualityLevel, 0);
  } else {
    level = Engine::Application::isMobilePlatform() ? 0 : 1;
  }
  qualityLevel_ = level;
  Engine::Debug::LogFormat("AppManager.SetQuality(): quality set to {0}", QualityLevelName(level));
}

void AppManager::LogAppStartInfo() {
  DataContainer& data = DataContainer::instance();
  const Engine::DeviceProfile& device = Engine::Application::profile();
  LogService::LogDict info;
  info["Application.version"] = Engine::Application::version();
  info["App Actual Version"] = data.appDeviceInfo->appVersion;
  info["Application.internetReachability"] = ReachabilityName(Engine::Application::internetReachability());
  info["AppDeviceInfoModel"] = data.appDeviceInfo->GetFullString();
  info["Application.installMode"] = InstallModeName(Engine::Application::installMode());
  info["Application.persistentDataPath"] = Engine::Application::persistentDataPath();
  info["AvailableStorageSpaceMB"] = Engine::ToText(GetAvailableStorageSpaceMB());
  info["SystemInfo.maxTextureSize"] = Engine::ToText(device.maxTextureSize);
  info["SystemInfo.systemMemorySize"] = Engine::ToText(device.systemMemoryMB);
  info["SystemInfo.graphicsDeviceName"] = device.graphicsDeviceName;
  info["ScreenSize"] = Engine::Format("{0}*{1}", device.screenWidth, device.screenHeight);
  // The code is masked before it reaches the log; without registry data an empty text is masked
  // instead.
  info["Registration Code"] = MaskIdentifier(data.registryData ? data.registryData->registrationCode : std::string());
  LogService::PrintDictLog("App started. Here are the infos", info);
}

void AppManager::InitExtraFeature() {
  DefaultMediaAssetContainer::Load();
  AppFeatureAsset::Load();
  AppAnalytic::Initialize();
}

void AppManager::OnStart() {
  Run(xrActions.refreshVRView);
  if (editorData_.bindBackButton) editorData_.bindBackButton([this] { BackButtonStateUp(); });
}

void AppManager::BackButtonStateUp() {
  Engine::Debug::Log("AppManager.BackButtonStateUp() back button clicked.");
  Run(navigationActions.doBackClick);
}

void AppManager::OnFrame() { Run(xrActions.frameTick); }
void AppManager::OnFixedStep() { Run(xrActions.physicsTick); }

void AppManager::OnLateFrame() {
  // Raised before the back key check, so listeners have run by the time a back click can change
  // the navigation.
  onAppTickEvent.Raise();
  // The cardboard viewer has no back button of its own: a held Escape key stands for it.
  if (RunningXRSystem() == XRSystemType::GoogleVR &&
      AskXR(xrActions.xrHeadDevice, XRHeadDeviceType::None) == XRHeadDeviceType::Cardboard &&
      AskXR(xrActions.vrViewEnabled, false) && Engine::Application::isMobilePlatform() &&
      AskXR(xrActions.keyHeld, false, std::string(BACK_KEY_NAME))) {
    Run(navigationActions.doBackClick);
  }
}

void AppManager::OnPause(bool paused) {
  Engine::Debug::LogFormat("AppManager.OnApplicationPause() paused={0}", paused);
  onAppPauseEvent.Raise(paused);
}

void AppManager::OnFocus(bool focused) { Engine::Debug::LogFormat("AppManager.OnApplicationFocus() focused={0}", focused); }

void AppManager::OnQuit() { Run(navigationActions.appExitCalled); }

void AppManager::OnDestroy() {
  Engine::Debug::logMessageReceived().Unsubscribe(logHookToken_);
  // The comparison keeps the end of a duplicate object from clearing the reference to the live
  // one.
  if (instance_ == this) instance_.Reset();
}

void AppManager::ReportAppException(const std::string& condition, const std::string& stackTrace, Engine::LogType type) {
  // An exception raised while reporting one is not reported again.
  static bool reporting = false;
  // Log entries of other types stop here, so the error logged for a missing appSettingTextAsset is
  // not sent to the server.
  if (type != Engine::LogType::Exception || reporting) return;
  reporting = true;
  Engine::Guarded("AppManager.ReportAppException", [&] {
    APICommunicationService::ReportError(0, "", "Engine Exception: \r\n" + condition, stackTrace);
  });
  reporting = false;
}

Engine::TaskHandle AppManager::DelayMethod(float second, std::function<void()> callBack) {
  // The coroutine takes its values as parameters because those are copied into its frame. Captures
  // would live in the lambda object, which is gone once DelayMethod returns while the task is
  // still waiting.
  auto delay = [](float seconds, std::function<void()> done) -> Engine::Task {
    co_await Engine::WaitSeconds(seconds);
    if (done) done();
  };
  return StartTask(delay(second, std::move(callBack)));
}

int AppManager::GetAvailableStorageSpaceMB() {
  const std::int64_t freeMB = Engine::Application::FreeStorageMB();
  if (freeMB < 0) {
    Engine::Debug::LogErrorFormat("AppManager.GetAvailableStorageSpaceMB(): free storage query failed, result={0}", freeMB);
    return FALLBACK_STORAGE_MB;
  }
  // Capped before narrowing, since the 64-bit amount may not fit an int: 3000000000 becomes
  // 2147483647.
  return static_cast<int>(std::min<std::int64_t>(freeMB, std::numeric_limits<int>::max()));
}

void AppManager::SetPreventSleep(bool prevent, const std::string& preventKey) {
  AppManager* app = instance();
  if (!app) return;
  if (prevent) {
    // Keys form a set, so adding one twice still needs a single release. With "a" and "b" held,
    // releasing "a" leaves a count of 1 and the lock stays; users that share a key would release
    // each other's lock.
    app->preventSleepKeys_.insert(preventKey);
  } else {
    app->preventSleepKeys_.erase(preventKey);
  }
  app->ApplySleepLock();
}

void AppManager::ApplySleepLock() {
  const std::size_t count = preventSleepKeys_.size();
  // NOSLEEP keeps the screen on even when no key is held.
  screenNeverSleeps_ = AppFeatureOption::DefaultBehaviourOptions::NOSLEEP || count > 0;
  if (count > 0) {
    Engine::Debug::LogFormat("AppManager.SetPreventSleep() app can't sleep right now. preventSleepCount={0}", count);
  } else {
    Engine::Debug::LogFormat("AppManager.SetPreventSleep() app is safe to sleep. preventSleepCount={0}", count);
  }
  // Raised on each call, even if the set did not change. The value depends on the keys alone, so
  // it can be true while NOSLEEP still keeps the screen on.
  onAppReadyToPauseEvent.Raise(count == 0);
}

void AppManager::FireAppFocusChangeEvent(bool isFocused) {
  Engine::Debug::LogFormat("AppManager.FireAppFocusChangeEvent() event triggered, isFocused={0}", isFocused);
  // Listeners are told in every mode; the checks below limit only the restart rule to a started
  // app in exhibition mode.
  onAppFocusEvent.Raise(isFocused);
  DataContainer& data = DataContainer::instance();
  if (!data.exhibitionMode() || !data.appStarted) return;
  const double now = Engine::Time::realtimeSinceStartup();
  if (!isFocused) {
    // A second loss without a gain in between overwrites the time, so the absence is measured from
    // the latest loss.
    focusLostAt_ = now;
    return;
  }
  // Taking the time also empties it, so one loss is judged at most once and a repeated gain does
  // nothing. It is used up even when the prepare scene then rules out a restart.
  const std::optional<double> lostAt = std::exchange(focusLostAt_, std::nullopt);
  if (!lostAt || Engine::SceneManager::activeSceneName() == kPrepareSceneName) return;
  const int resetMS = data.hubSetting ? data.hubSetting->appResetTimerMS
                                      : AppFeatureOption::DefaultBehaviourOptions::DEFAULT_EXHIBITION_RESET_TIMER_MS;
  // Seconds are turned into milliseconds and the limit itself does not count. With a limit of
  // 30000, focus lost at 100.0 and regained at 130.0 gives 30000 and no restart; regained at 130.5
  // it gives 30500 and restarts.
  if ((now - *lostAt) * 1000.0 > resetMS) {
    Engine::Debug::Log("AppManager.FireAppFocusChangeEvent() exhibition mode, unfocused time more than defined, restart app.");
    Run(navigationActions.exhibitionRestartApp);
  }
}

}  // namespace Orvanta
