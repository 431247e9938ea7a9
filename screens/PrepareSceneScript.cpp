/*
 * Takes a project from its address to its start scene. OnCreate sets the cache and catalogue and
 * clears the flags; OnStart subscribes to the data events and starts PrepareSequence. That
 * coroutine waits on flags set by callbacks: dataLoaded, dialogAnswered, cachingFirstScreen and
 * errorMark. Load and download errors pass through ErrorCallback to OnPrepareErrorAction, which
 * either releases these waits for an offline start or leaves errorMark set, holding the sequence
 * behind the error dialog.
 */
#include "screens/PrepareSceneScript.hpp"

#include <stdexcept>

#include "content/APICommunicationService.hpp"
#include "content/EnumName.hpp"
#include "core/APIUpdater.hpp"
#include "appstate/AppAnalytic.hpp"
#include "content/AppFeatureOption.hpp"
#include "appstate/AppManager.hpp"
#include "screens/CheckVideoCompatScript.hpp"
#include "appstate/DataContainer.hpp"
#include "screens/DefaultSphereTextureSetter.hpp"
#include "screens/DownloadDialogScript.hpp"
#include "appstate/LumoraCacheProcessor.hpp"
#include "appstate/NavigationManager.hpp"
#include "screens/PrepareSceneDialogProcessor.hpp"
#include "screens/PrepareStatusController.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "ui/UserHUDManager.hpp"
#include "xr/UserRigManager.hpp"
#include "xr/VRSystemManager.hpp"

namespace Orvanta {

namespace {

using ZemkoLib::LocalizeReader;

DataContainer& Data() { return DataContainer::instance(); }
const std::shared_ptr<SceneDataManagerBase>& Catalogue() { return Data().sceneDataManager(); }

// Both ends are included: 100 and 299 offer another try, 99 and 300 do not.
bool OffersRetry(int errorId) { return errorId >= 100 && errorId <= 299; }

}  // namespace

// The value is the progress of the fade, not the opacity: 0 gives alpha 1, 0.25 gives 0.75 and 1
// makes the group invisible.
void PrepareScreenFade::UpdateValue(float value) {
  if (Engine::CanvasGroup* group = fadeGroup.Get()) group->alpha = 1.f - value;
}

void PrepareSceneScript::OnCreate() {
  current_ = this;
  NavigationManager::CallForInstance();
  DataContainer& data = Data();
  data.SetAppStart();

  std::string projectName;
  // An address that names no project raises invalid_argument. The screen still goes on with an
  // empty name: the project's cache processor is not installed, and the catalogue is initialised
  // without a project.
  try {
    projectName = APICommunicationService::GetHubName(APICommunicationService::GetRootUrl());
  } catch (const std::invalid_argument& e) {
    Engine::Debug::LogErrorFormat("PrepareSceneScript.Awake(): the API url names no project. {0}", e.what());
  }
  // The project's files are found through the cache processor's data root: it goes first.
  if (!projectName.empty()) ZemkoLib::CacheManager::SetCacheProcessor(std::make_shared<LumoraCacheProcessor>(projectName));
  data.InitSceneDataManager(projectName);

  if (PrepareStatusController* controller = prepareController.Get()) {
    controller->SetEnableProgressObject(false);
    controller->SetShowError("");
    controller->SetEnableLoadingAnim(false);
  }
  // PrepareSequence and the callbacks communicate through these flags, so they must be cleared
  // before OnStart subscribes to anything.
  dataLoaded = dataLoadSuccess = downloadAllMedia = cachingFirstScreen = false;
  dialogAnswered = dialogAnswerStreaming = errorMark = blockStart = false;

  if (DefaultSphereTextureSetter* setter = textureSetter.Get()) {
    // Both textures are passed in either mode; only their order differs, with the one belonging to
    // the current mode first.
    setter->SetInitTexture(data.enableProjectLibrary() ? std::vector{multiHubSphereTexture, splashTexture}
                                                       : std::vector{splashTexture, multiHubSphereTexture});
  }
  // The option to stop on this screen works in the editor alone; elsewhere it is switched off
  // whatever value was set.
  if (!Engine::Application::isEditor()) stayInSplashToTest = false;
  // The callback is handed on to the catalogue, which can call it after the screen has closed. It
  // therefore holds a reference and ignores errors that come too late.
  ErrorCallback = [self = Engine::Ref<PrepareSceneScript>(this)](int errorId, const std::string& userMsg,
                                                                 const std::string& techMsg, const std::string& stackTrace) {
    if (PrepareSceneScript* screen = self.Get()) screen->OnPrepareErrorAction(errorId, userMsg, techMsg, stackTrace);
  };
}

void PrepareSceneScript::OnStart() {
  if (APIUpdater* updater = apiUpdater.Get()) {
    // This handler and the next capture a bare this, so OnDestroy has to remove both. The event's
    // user message is dropped here, because OnDataLoadError supplies its own localized text.
    dataLoadErrorToken_ = updater->onDataLoadErrorEvent.Subscribe(
        [this](int errorId, const std::string&, const std::string& techMsg, const std::string& stackTrace) {
          OnDataLoadError(errorId, techMsg, stackTrace);
        });
  }
  DataContainer& data = Data();
  dataLoadedToken_ = data.OnDataLoadedEvent.Subscribe([this] { OnDataLoadedSuccess(); });
  UserRigManager::ShowVisualObjects(true);
  if (UserHUDManager* hud = UserHUDManager::instance()) {
    HUDElementList elements;
    // The return button needs multi-project mode and a loaded library. Any condition other than
    // never is enough for it to appear here.
    if (data.enableProjectLibrary() && data.hubLibraryData &&
        data.hubLibraryData->showProjectLibraryButton != HubLibraryData::ShowLibraryButtonCondition::never)
      elements.push_back(UserHUDManager::GetReturnToLibraryButtonModel());
    hud->SetNewElementDataDict(elements);
    hud->InitializeElements();
    hud->SwitchHUDShow(true);
  }
  StartTask(PrepareSequence());
}

void PrepareSceneScript::OnDestroy() {
  if (APIUpdater* updater = apiUpdater.Get()) updater->onDataLoadErrorEvent.Unsubscribe(dataLoadErrorToken_);
  // During shutdown the container can be gone before this screen, and asking for the instance then
  // would be wrong; the check avoids it.
  if (DataContainer::HasInstance()) Data().OnDataLoadedEvent.Unsubscribe(dataLoadedToken_);
  // The screen can close in the middle of a download, so the request to stay awake is withdrawn
  // here as well as in the download callbacks.
  AppManager::SetPreventSleep(false, SLEEP_KEY);
  // A newer prepare screen may already have registered itself in OnCreate; its entry must not be
  // cleared by the old one.
  if (current_ == this) current_.Reset();
}

Engine::Task PrepareSceneScript::PrepareSequence() {
  DataContainer& data = Data();
  // Without a project setting the animation stays off, as OnCreate left it, until
  // OnDataLoadedSuccess decides.
  if (data.hubSetting)
    if (PrepareStatusController* controller = prepareController.Get())
      controller->SetEnableLoadingAnim(!data.hubSetting->disableStartAnimation);
  co_await Engine::NextFrame();
  if (CustomMainCameraBehaviour* camera = UserRigManager::GetActiveCameraBehaviour()) camera->LookAtCenterForward();
  co_await Engine::WaitFrames(2);

  // The reference is tested on each pass, so the wait also ends when the test object disappears. A
  // missing test counts as passed below.
  const Engine::Ref<CheckVideoCompatScript> videoTest = videoTestScript;
  while (videoTest && !videoTest->videoTestFinished) co_await Engine::WaitSeconds(1.f);
  co_await Engine::WaitFrames(2);
  if (!videoTest || videoTest->videoTestSuccess) {
    Engine::Debug::Log("PrepareSceneScript.ProcessSplash(): Test video compability success");
  } else {
    Engine::Debug::LogError("PrepareSceneScript.ProcessSplash(): Test video compability failed");
    // A failed test is only reported. It does not set errorMark, so the preparation goes on.
    ReportError(CheckVideoCompatScript::errorCode(), "", "Test video compability failed.\r\n " + CheckVideoCompatScript::errorMsg(),
                "", 0);
  }
  co_await Engine::WaitSeconds(0.5f);

  // The minimum display time in DelaySwitchScene counts from here, so the video test and the
  // pauses above are not part of it.
  startTime = Engine::Time::unscaledTimeAsDouble();
  // OnPrepareErrorAction also sets dataLoaded when it can start offline. If it cannot, the flag
  // stays false and the sequence remains here behind the dialog.
  do co_await Engine::NextFrame(); while (!dataLoaded);

  // After a failed load that went on offline, dataLoaded is true but dataLoadSuccess is false: the
  // start scene is already cached, and no download is considered.
  if (dataLoadSuccess) AnalyseData();
  co_await Engine::NextFrame();

  if (cachingFirstScreen) {
    // Ends with the user's answer, or without one when an error has switched to the offline start
    // and cleared cachingFirstScreen.
    co_await Engine::WaitUntil([this] { return dialogAnswered || !cachingFirstScreen; });
    if (dialogAnswered && downloadScene) ProcessDialogResult(downloadScene->id);
  }
  co_await Engine::NextFrame();
  // Waits for the download itself. Its success callback clears the flag, and so does an error that
  // allows an offline start.
  do co_await Engine::NextFrame(); while (cachingFirstScreen);

  const std::shared_ptr<SceneDataManagerBase>& catalogue = Catalogue();
  const SceneDataPtr start = catalogue ? catalogue->GetStartSceneData(dialogAnswerStreaming) : nullptr;
  if (!start || !NavigationManager::CanStartLoadScene(start->id, dialogAnswerStreaming)) {
    // Must be set before the callback: otherwise OnPrepareErrorAction could find a cached start
    // scene, clear errorMark and let the sequence continue to the scene that was just refused.
    blockStart = true;
    ErrorCallback(ERROR_START_SCENE_BLOCKED, LocalizeReader::GetString("Error_General"),
                  "Start Scene can't be started. NavigationManager.CanStartLoadScene() returns false.", "");
  }
  co_await Engine::NextFrame();
  // When no offline start is possible errorMark stays set, and the scene switch below is not
  // reached.
  do co_await Engine::NextFrame(); while (errorMark);

  if (Engine::Application::isEditor() && stayInSplashToTest) {
    Engine::Debug::LogWarning("SplashScript: Stay on loading screen to debug something.");
    co_return;
  }
  co_await DelaySwitchScene();
}

void PrepareSceneScript::OnDataLoadedSuccess() {
  DataContainer& data = Data();
  if (PrepareStatusController* controller = prepareController.Get())
    controller->SetEnableLoadingAnim(!(data.hubSetting && data.hubSetting->disableStartAnimation));
  AppAnalytic::LogScene("Loading_" + AnalyticXRName());
  const std::shared_ptr<SceneDataManagerBase>& catalogue = Catalogue();
  // Offline, the catalogue is asked for the start scene with false, online with true; AnalyseData
  // later uses the same choice for a single scene.
  startScene = catalogue ? catalogue->GetStartSceneData(!data.offlineMode) : nullptr;
  if (startScene) {
    // Set only once startScene is known, because this flag releases PrepareSequence, which goes on
    // to AnalyseData.
    dataLoaded = true;
    dataLoadSuccess = true;
    return;
  }
  const std::string message = "SplashScript.OnDataLoaded_Success(): startMedia doesn't exist.";
  Engine::Debug::LogError(message);
  ErrorCallback(ERROR_NO_START_SCENE, LocalizeReader::GetString("Error_General"), message, "");
}

void PrepareSceneScript::OnDataLoadError(int errorId, const std::string& techMsg, const std::string& stackTrace) {
  dataLoadSuccess = false;
  ErrorCallback(errorId, LocalizeReader::GetString("Error_Internet_NotAvailable_MissingContent"), techMsg, stackTrace);
}

// Decides whether something must be downloaded before the start. It uses startScene and the
// catalogue without null tests, which holds because PrepareSequence calls it only with
// dataLoadSuccess set, and that flag is set only after the catalogue has delivered a start scene.
void PrepareSceneScript::AnalyseData() {
  DataContainer& data = Data();
  const std::shared_ptr<SceneDataManagerBase>& catalogue = Catalogue();
  downloadAllMedia = data.userSettingData->enableDownloadAllMediaAtStart() || data.exhibitionMode();
  SceneDataPtr target;
  bool nothingToDownload = false;
  if (downloadAllMedia) {
    // One scene model stands for the whole project, so the size request and the download below
    // work the same way for one scene or for all of them.
    target = catalogue->sceneModelAllScene();
    nothingToDownload = catalogue->AreAllScenesPlayable(true);
  } else {
    target = startScene;
    nothingToDownload = catalogue->IsScenePlayable(*startScene, !data.offlineMode);
  }
  if (nothingToDownload || !target) {
    // The mark is saved because OnPrepareErrorAction permits an offline start only for a start
    // scene that carries it.
    if (!startScene->userDownloaded) {
      startScene->userDownloaded = true;
      catalogue->SaveSceneData(*startScene);
    }
    cachingFirstScreen = false;
    return;
  }
  // Set before the size request: if the answer came at once and chose streaming, setting it
  // afterwards would undo that choice and leave the sequence waiting.
  cachingFirstScreen = true;
  downloadScene = target;
  catalogue->RetrieveFullFileSize(
      this, target,
      [self = Engine::Ref<PrepareSceneScript>(this)] {
        PrepareSceneScript* screen = self.Get();
        if (!screen || !screen->downloadScene) return;
        screen->totalFileSize = screen->downloadScene->fullSize;
        if (PrepareStatusController* controller = screen->prepareController.Get())
          controller->SetTotalSize(screen->totalFileSize);
        Engine::Debug::LogFormat("PrepareSceneScript.RetrieveSceneFileSize() successfully totalFileSize={0}, downloadFileSize={1}",
                                 screen->downloadScene->fullSize, screen->downloadScene->notDownloadedSize);
        screen->DecideDownload();
      },
      ErrorCallback);
}

// With streaming disabled, the user is asked only on mobile data, for a large download and outside
// exhibition mode. With streaming enabled, a large download is enough to ask, whatever the
// network. In the remaining cases the download is chosen without a question. A size exactly at the
// limit does not count as large.
void PrepareSceneScript::DecideDownload() {
  const DataContainer& data = Data();
  const bool streaming = data.enableStreaming();
  const bool exhibition = data.exhibitionMode();
  const bool mobileData =
      Engine::Application::internetReachability() == Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
  const float stillToDownload = downloadScene->notDownloadedSize;
  const bool large = stillToDownload > AppFeatureOption::DefaultBehaviourOptions::DOWNLOAD_STREAMING_LIMIT;
  if (!streaming && !exhibition && mobileData && large) {
    ShowOptionDialog(stillToDownload);
  } else if (!streaming) {
    // Stands in for the user's answer: it releases the wait in PrepareSequence, and with streaming
    // false ProcessDialogResult starts the download.
    dialogAnswered = true;
    dialogAnswerStreaming = false;
    Engine::Debug::LogFormat("PrepareSceneScript.AnalyseData(): show dialog skipped, download selected. enableStreaming={0} exhibitionMode={1}",
                             streaming, exhibition);
  } else if (large) {
    ShowOptionDialog(stillToDownload);
  } else {
    dialogAnswered = true;
    dialogAnswerStreaming = false;
    Engine::Debug::LogFormat(
        "PrepareSceneScript.AnalyseData(): show dialog skipped, download selected. enableStreaming={0} exhibitionMode={1} notDownloadedSize={2}",
        streaming, exhibition, stillToDownload);
  }
}

void PrepareSceneScript::ShowOptionDialog(float downloadFileSize) {
  const DataContainer& data = Data();
  Engine::Debug::LogFormat("PrepareSceneScript.ShowOptionDialog(): enableStreaming={0} exhibitionMode={1}",
                           data.enableStreaming(), data.exhibitionMode());
  UserHUDManager* hud = UserHUDManager::instance();
  DownloadDialogScript* dialog = DownloadDialogScript::CreateDialog(
      downloadDialogTemplate ? downloadDialogTemplate : DownloadDialogScript::DefaultTemplate(), data.enableStreaming(),
      downloadFileSize,
      [self = Engine::Ref<PrepareSceneScript>(this)](bool download) {
        PrepareSceneScript* screen = self.Get();
        if (!screen) return;
        screen->dialogAnswered = true;
        if (download) {
          Engine::Debug::Log("PrepareSceneScript.ShowOptionDialog() OK (Download) clicked");
          screen->dialogAnswerStreaming = false;
        } else {
          Engine::Debug::Log("PrepareSceneScript.ShowOptionDialog() Cancel (Streaming) clicked");
          screen->dialogAnswerStreaming = true;
          // Streaming needs no download, so the wait for one ends together with the question.
          screen->cachingFirstScreen = false;
        }
      },
      hud ? hud->GetDialogContainer() : nullptr);
  downloadDialog = dialog;
  if (!dialog) return;
  // Closed without an answer while the screen still waits for one: the screen asks again.
  dialog->SetClosedWithoutAnswer([self = Engine::Ref<PrepareSceneScript>(this), downloadFileSize] {
    PrepareSceneScript* screen = self.Get();
    // No second question once an answer exists or an error has ended the waiting by going offline.
    if (!screen || screen->dialogAnswered || !screen->cachingFirstScreen) return;
    Engine::Debug::Log("PrepareSceneScript.ShowOptionDialog() the question closed without an answer, asked again");
    screen->ShowOptionDialog(downloadFileSize);
  });
  if (hud) hud->PushNewDialog(dialog);
}

// Carries out the answer, whether it came from the dialog or from DecideDownload. For a download
// it returns at once; cachingFirstScreen stays set until the catalogue reports the end, and a
// separate task shows the progress.
void PrepareSceneScript::ProcessDialogResult(int downloadSceneId) {
  if (dialogAnswerStreaming) {
    cachingFirstScreen = false;
    return;
  }
  const Engine::Ref<PrepareSceneScript> self(this);
  Catalogue()->DownloadScene(
      downloadSceneId,
      [self] {
        if (PrepareSceneScript* screen = self.Get()) screen->cachingFirstScreen = false;
        // Outside the test for the screen, so the device may sleep again even if the screen closed
        // before the download finished.
        AppManager::SetPreventSleep(false, SLEEP_KEY);
      },
      [self](int errorId, const std::string& userMsg, const std::string& techMsg, const std::string& stackTrace) {
        Engine::Debug::LogError("SplashScript.CacheFirstScreen_Download cache error=" + techMsg);
        PrepareSceneScript* screen = self.Get();
        if (!screen) return;
        AppManager::SetPreventSleep(false, SLEEP_KEY);
        // Does not clear cachingFirstScreen itself: OnPrepareErrorAction does so only if a cached
        // start scene allows the app to continue.
        screen->ErrorCallback(errorId, userMsg, techMsg, stackTrace);
      });
  AppManager::SetPreventSleep(true, SLEEP_KEY);
  Engine::Debug::Log("PrepareSceneScript.DownloadScene_Start() start download detection, id=" + std::to_string(downloadSceneId));
  if (PrepareStatusController* controller = prepareController.Get()) controller->SetRollingText(Data().loadingRollingText);
  StartTask(ShowDownloadProgress(downloadSceneId));
}

Engine::Task PrepareSceneScript::ShowDownloadProgress(int sceneId) {
  if (PrepareStatusController* controller = prepareController.Get()) {
    controller->SetEnableProgressObject(true);
    controller->SetProgressPercent(0);
  }
  // The catalogue may not list the download as running right away, and the loop below would then
  // stop at once. The first condition covers a download that finished before it was ever seen
  // running.
  co_await Engine::WaitUntil([this, sceneId] {
    const auto& catalogue = Catalogue();
    return !cachingFirstScreen || (catalogue && catalogue->IsSceneDownloading(sceneId, false));
  });
  // The catalogue is looked up anew in each frame, so no reference to it is held across a wait.
  while (true) {
    const auto& catalogue = Catalogue();
    if (!catalogue || !catalogue->IsSceneDownloading(sceneId, false)) break;
    if (PrepareStatusController* controller = prepareController.Get())
      controller->SetProgressPercent(static_cast<float>(catalogue->DownloadScene_GetProgress(sceneId)));
    co_await Engine::NextFrame();
  }
}

Engine::Task PrepareSceneScript::DelaySwitchScene() {
  DataContainer& data = Data();
  // Recorded before navigation starts, so the choice between streaming and download is already in
  // DataContainer when the next scene opens.
  data.SetStartIsStream(dialogAnswerStreaming);
  co_await Engine::NextFrame();
  const double since = startTime;
  // A preparation that already took longer than the minimum passes without delay. Unscaled time
  // keeps the wait independent of the engine's time scale.
  co_await Engine::WaitUntil([since] { return Engine::Time::unscaledTimeAsDouble() - since >= MINIMUM_WAIT_SECONDS; });
  if (UserHUDManager* hud = UserHUDManager::instance()) {
    hud->ClearElements();
    hud->SwitchHUDShow(false);
  }
  if (ZemkoLib::SimpleSwitchAnimationBase* fade = sceneOpenCloseAnim.Get()) fade->Switch(false, false);
  UserRigManager::ShowVisualObjects(false);
  co_await Engine::NextFrame();
  const Engine::Ref<ZemkoLib::SimpleSwitchAnimationBase> fade = sceneOpenCloseAnim;
  // An absent or destroyed fade does not hold up the switch, since the reference is tested before
  // the animation is queried.
  co_await Engine::WaitWhile([fade] { return fade && fade->isDoingAnim(); });
  const std::shared_ptr<SceneDataManagerBase>& catalogue = Catalogue();
  // Asked for again instead of using startScene, which was chosen before the streaming answer was
  // known.
  if (const SceneDataPtr start = catalogue ? catalogue->GetStartSceneData(dialogAnswerStreaming) : nullptr)
    NavigationManager::StartLoadScene(start->id, dialogAnswerStreaming, 0, true, true, std::nullopt);
}

void PrepareSceneScript::OnPrepareErrorAction(int errorId, const std::string& errorUserMsg, const std::string& errorTechMsg,
                                              const std::string& stackTrace) {
  Engine::Debug::LogErrorFormat("PrepareSceneScript.OnPrepareErrorAction(): error occured. errorId={0}. errorTechMsg={1}",
                                errorId, errorTechMsg);
  // Set first and taken back only in the offline branch, so that PrepareSequence stops before the
  // scene switch in every other case.
  errorMark = true;
  if (PrepareStatusController* controller = prepareController.Get()) {
    controller->SetEnableProgressObject(false);
    controller->SetRollingText({});
  }
  const std::shared_ptr<SceneDataManagerBase>& catalogue = Catalogue();
  const SceneDataPtr cachedStart = catalogue ? catalogue->GetStartSceneData(false) : nullptr;
  // Three conditions for going offline: the catalogue has a start scene without streaming, it was
  // marked as downloaded, and the start was not refused by PrepareSequence.
  if (cachedStart && cachedStart->userDownloaded && !blockStart) {
    Engine::Debug::LogWarning("PrepareSceneScript.OnPrepareErrorAction() now switch to offline mode!");
    Data().SwitchToOfflineMode();
    // These flags release the waits of PrepareSequence wherever it stands: cachingFirstScreen for
    // the question and the download, dataLoaded for the data, errorMark for the last stop before
    // the switch.
    cachingFirstScreen = false;
    dataLoaded = true;
    dialogAnswerStreaming = false;
    errorMark = false;
  } else {
    Engine::Debug::LogWarning("PrepareSceneScript.OnPrepareErrorAction() first scene not prepared, app can't be started!");
    if (PrepareSceneDialogProcessor* processor = dialogProcessor.Get())
      processor->SpawnErrorDialog(errorUserMsg, OffersRetry(errorId));
  }
  // Sent after the decision above, so a start that has just gone offline still makes one attempt
  // to report but does not repeat it.
  ReportError(errorId, errorUserMsg, errorTechMsg, stackTrace, 0);
}

void PrepareSceneScript::ReportError(int errorId, const std::string& errorUserMsg, const std::string& errorTechMsg,
                                     const std::string& stackTrace, int count) {
  // The first call has count 0, so there is one attempt plus REPORT_REPEATS repeats; a value of 2
  // would allow the counts 0, 1 and 2, three attempts in total.
  if (count > REPORT_REPEATS) return;
  APICommunicationService::ReportError(errorId, errorUserMsg, errorTechMsg, stackTrace, {},
                                       [=] {
                                         if (!Data().offlineMode)
                                           ReportError(errorId, errorUserMsg, errorTechMsg, stackTrace, count + 1);
                                       });
}

// Makes the device part of the analytics scene name. GoogleVR gives the headset alone, OpenVR the
// system and the headset, NoneVR the system and the short name of the operating system, and other
// systems just their own name.
std::string PrepareSceneScript::AnalyticXRName() {
  const XRSystemType system = VRSystemManager::xrSystem();
  switch (system) {
    case XRSystemType::GoogleVR: return EnumName(VRSystemManager::xrHeadDevice());
    case XRSystemType::OpenVR: return EnumName(system) + "_" + EnumName(VRSystemManager::xrHeadDevice());
    case XRSystemType::NoneVR: return EnumName(system) + "_" + ZemkoLib::PlatformSpec::GetShortOSName();
    default: return EnumName(system);
  }
}

}  // namespace Orvanta
