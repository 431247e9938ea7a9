/*
 * Takes the user from one scene to another, by scene id, back key or command. StartLoadScene
 * checks a request and hands it to StartLoadScene_Prepare, which updates the back stack, stores
 * the selection in DataContainer and then either lets the current scene script load in place or
 * starts LoadSceneTask. That task waits until the old scene has closed and then loads the engine
 * scene. Returning to the library and restarting the project follow a similar path, but clear the
 * run-time state between the close and the load. The loading and quit-question flags set on the
 * way are dropped when the active engine scene changes.
 */
#include "appstate/NavigationManager.hpp"

#include "appstate/AppAnalytic.hpp"
#include "appstate/AppLogicCenter.hpp"
#include "appstate/AppManager.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/MediaSceneScriptBase.hpp"
#include "content/AppFeatureOption.hpp"
#include "content/EnumName.hpp"
#include "content/PublisherPlatformService.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/pool/ObjectPoolSystem.hpp"

namespace Orvanta {

namespace {

constexpr const char* kStereoTopBottomValue = "3DTB";

// Lives for the whole process: it is not destroyed at exit, when the tables it is registered in may
// be gone already (only tests drop it).
std::unique_ptr<NavigationManager>& Instance() {
  // Two levels on purpose: the outer pointer is never freed, while the inner one can be emptied by
  // ResetForTests and filled again by instance().
  static auto* navigation = new std::unique_ptr<NavigationManager>();
  return *navigation;
}

// Calling an empty std::function throws std::bad_function_call, hence the test. Given is a pack of
// its own because the arguments may differ in type from the parameters of the action, like the
// lambdas passed to showQuitDialog, and are converted at the call.
template <class... Args, class... Given>
void Run(const std::function<void(Args...)>& action, Given&&... given) {
  if (action) action(std::forward<Given>(given)...);
}

// Can be null. StartLoadScene_Prepare uses it untested because StartLoadScene has already refused
// a null catalogue.
const std::shared_ptr<SceneDataManagerBase>& Catalogue() { return DataContainer::instance().sceneDataManager(); }

// The engine scene that shows a medium; empty for a medium no media scene shows.
std::string EngineSceneForSource(const MediaSourceData& source) {
  // Any layout but none counts as stereo. It matters for video and image only: other goes to
  // SCENE_NATIVE whatever its layout, and audio falls through to the empty name.
  const bool stereo = source.stereoType != MediaStereoType::none;
  switch (source.sourceType) {
    case MediaSourceType::video: return stereo ? NavigationManager::SCENE_VIDEO_STEREO : NavigationManager::SCENE_VIDEO;
    case MediaSourceType::image: return stereo ? NavigationManager::SCENE_IMAGE_STEREO : NavigationManager::SCENE_IMAGE;
    case MediaSourceType::other: return NavigationManager::SCENE_NATIVE;
    default: return {};
  }
}

// True only when the entry exists and equals the value exactly, case included.
bool WantsTopBottomView(const SceneDataModel& scene) {
  const auto it = scene.customData.find(std::string(AppFeatureOption::ExperimentFeatureOptions::KEY_ALTERNATEVIEWPARAM));
  return it != scene.customData.end() && it->second == kStereoTopBottomValue;
}

}  // namespace

// The pointer is set after the constructor has returned, so nothing that runs inside the
// constructor may call instance(): it would find null and construct again without end.
NavigationManager& NavigationManager::instance() {
  auto& navigation = Instance();
  if (!navigation) navigation.reset(new NavigationManager());
  return *navigation;
}

bool NavigationManager::HasInstance() { return Instance() != nullptr; }

// The actions in AppManager go through instance(), so if they stayed installed the next call would
// quietly create a new singleton. hudActions and rigActions are static and keep what was
// installed.
void NavigationManager::ResetForTests() {
  Instance().reset();
  AppManager::navigationActions = {};
}

NavigationManager::NavigationManager() {
  // The new active scene ends both the loading state and a pending quit question. The handler
  // holds this, so the destructor has to unsubscribe it.
  sceneLoadedToken_ = Engine::SceneManager::activeSceneChanged().Subscribe([this](const std::string&, const std::string&) {
    exitDialogShowed_ = false;
    sceneIsLoading_ = false;
  });
  // The event is a member of this object, so this subscription cannot outlive it and the
  // destructor leaves it alone.
  exitToken_ = onAppExitEvent.Subscribe([this] { ClearData(); });
  const std::pair<CommandType, CommandExecuter::CommandHandler> handlers[] = {
      {CommandType::back, DoSceneBack},          {CommandType::previous, SceneJump},
      {CommandType::forward, SceneJump},         {CommandType::home, DoSceneHome},
      {CommandType::backToLibrary, ReturnToProjectLibrary}, {CommandType::reStart, RestartHub},
  };
  // The type is kept beside the token because RemoveCommand needs both. Previous and forward share
  // SceneJump, since the target scene comes with the command's parameter.
  for (const auto& [type, handler] : handlers) commandTokens_.emplace_back(type, CommandExecuter::AddCommand(type, handler));
  AppManager::navigationActions = {.doBackClick = [] { DoBackClick(); },
                                   .exhibitionRestartApp = [] { ExhibitionRestartApp(); },
                                   .appExitCalled = [] { AppExitCalled(); }};
  Engine::Debug::Log("NavigationManager() instance created.");
}

NavigationManager::~NavigationManager() {
  Engine::SceneManager::activeSceneChanged().Unsubscribe(sceneLoadedToken_);
  for (const auto& [type, token] : commandTokens_) CommandExecuter::RemoveCommand(type, token);
}

// The checks run before anything is changed, so a refused request leaves the selection, the back
// stack and the shown scene as they were. Keep new checks in here rather than in
// StartLoadScene_Prepare, which starts by changing the stack.
void NavigationManager::StartLoadScene(int sceneId, bool useStream, int startTime, bool processStack, bool autoPlay,
                                       std::optional<SceneCommandModel> overrideEndAction) {
  DataContainer& data = DataContainer::instance();
  const std::shared_ptr<SceneDataManagerBase>& catalogue = Catalogue();
  if (!catalogue || !catalogue->SceneExist(sceneId, false)) {
    Engine::Debug::LogErrorFormat("NavigationManager.StartLoadMedia() sceneId doesn't exist! id={0}", sceneId);
    return;
  }
  // While loading, targetOpen is true and isOpened false; while closing it is the other way round.
  // Both must be true to leave the scene, otherwise a second load would cut into a running one.
  // Without a media scene script, as in the library, there is nothing to wait for.
  if (const MediaSceneScriptBase* current = MediaSceneScriptBase::currentScene();
      current && !(current->isOpened() && current->targetOpen())) {
    Engine::Debug::LogError("NavigationManager.StartLoadMedia() Current Scene not yet loaded. Cancel load new scene. ");
    return;
  }
  // The newer record of a scene is used only for a streaming request made online. In every other
  // case the current record is taken.
  const bool streamRequested = useStream && !data.offlineMode;
  const SceneDataPtr scene = catalogue->GetSceneData(sceneId, streamRequested && catalogue->SceneExist(sceneId, true));
  const MediaSourceData* mainSource = catalogue->GetMediaSource(scene->mediaSourceId);
  if (!mainSource) {
    Engine::Debug::LogErrorFormat("NavigationManager.StartLoadMedia(): no media source! scene id={0}", sceneId);
    return;
  }
  // EngineSceneForSource has no scene for audio either, but that is found out only after the
  // selection has been changed, so audio is turned away here.
  if (mainSource->sourceType == MediaSourceType::audio) {
    Engine::Debug::LogErrorFormat("NavigationManager.StartLoadMedia(): no suitable scene. newMainSource.sourceType={0}",
                                  EnumName(mainSource->sourceType));
    return;
  }
  // With useStream true but streaming disabled in DataContainer, stream becomes false and the
  // scene opens only if its files are all cached.
  const bool stream = streamRequested && data.enableStreaming();
  if (!stream && !catalogue->IsScenePlayable(*scene, false)) {
    Engine::Debug::LogErrorFormat("NavigationManager.StartLoadScene(): newScene is not yet completely cached. id={0}", scene->id);
    return;
  }
  instance().StartLoadScene_Prepare(scene, *mainSource, stream, startTime, processStack, autoPlay,
                                    std::move(overrideEndAction));
}

// Chooses the cheapest way to show the scene: refresh the script when the same scene is selected
// again, let the script load in place when it accepts the new scene, and otherwise load an engine
// scene.
void NavigationManager::StartLoadScene_Prepare(const SceneDataPtr& newScene, const MediaSourceData& newMainSource,
                                               bool isStreaming, int startTime, bool processStack, bool autoPlay,
                                               std::optional<SceneCommandModel> overrideEndAction) {
  DataContainer& data = DataContainer::instance();
  const std::shared_ptr<SceneDataManagerBase>& catalogue = Catalogue();
  const SceneDataPtr oldScene = data.selectedSceneId != 0 ? catalogue->GetSceneData(data.selectedSceneId, false) : nullptr;
  // Has to come before SetSelectedScene, which overwrites the selection stored here. Going from
  // scene 3 to scene 8 pushes 3 with its streaming flag; selecting 8 again pushes nothing.
  // BackToLastScene passes processStack false, so going back does not add the scene being left.
  if (oldScene && oldScene->id != newScene->id && processStack)
    backStack_.push_back({oldScene->id, data.selectedSceneStreaming});
  Engine::Debug::LogFormat("NavigationManager.StartLoadScene_Prepare(): Ready to play scene. id={0} streaming={1} version={2} current={3}",
                           newScene->id, isStreaming, newScene->version, newScene->current);
  data.SetSelectedScene(newScene->id, isStreaming, startTime, autoPlay, std::move(overrideEndAction));

  MediaSceneScriptBase* current = MediaSceneScriptBase::currentScene();
  if (oldScene && current && oldScene->id == newScene->id) {
    // The script is looked up again after the frame because it may have been destroyed meanwhile.
    // The lambda captures nothing: captures of a coroutine lambda live in the closure object,
    // which is gone once this statement ends.
    Engine::Tasks::Start([]() -> Engine::Task {
      co_await Engine::NextFrame();
      if (MediaSceneScriptBase* script = MediaSceneScriptBase::currentScene()) script->RefreshCurrentScene();
    }());
  } else if (current && current->CanDirectLoad(*newScene)) {
    // LoadNewScene takes what to load from DataContainer, so the selection has to be stored before
    // this task runs.
    Engine::Tasks::Start([]() -> Engine::Task {
      co_await Engine::NextFrame();
      if (MediaSceneScriptBase* script = MediaSceneScriptBase::currentScene()) script->LoadNewScene();
    }());
  } else {
    // A copy, because the view and stereo type may be replaced below and the engine scene is
    // chosen from the result. A plain video marked as top-bottom thus opens in SCENE_VIDEO_STEREO
    // instead of SCENE_VIDEO.
    MediaSourceData source = newMainSource;
    if (WantsTopBottomView(*newScene)) {
      // Shown as a top-bottom stereo sphere until the catalogue is loaded again.
      source.viewType = MediaViewType::sphere;
      source.stereoType = MediaStereoType::topBottom;
      catalogue->AddMediaSourceData(source);
    }
    const std::string engineSceneName = EngineSceneForSource(source);
    if (engineSceneName.empty()) {
      Engine::Debug::LogErrorFormat("NavigationManager.StartLoadScene_Prepare(): no suitable scene? newMainSource.sourceType={0}",
                                    EnumName(source.sourceType));
      return;
    }
    Engine::Debug::LogFormat("NavigationManager.StartLoadScene_Prepare(): open engine scene {0}, sourceType={1}",
                             engineSceneName, EnumName(source.sourceType));
    if (oldScene) {
      // Drop from the memory cache what only the old scene needed.
      MediaSourceUrlSet onlyOld = catalogue->GetMediaSourceUrlSet(oldScene->requiredResourcesDict);
      if (!onlyOld.empty()) {
        MediaSourceUrlSet needed = catalogue->GetMediaSourceUrlSet(newScene->requiredResourcesDict);
        for (const MediaSourceUrlStruct& key : needed) onlyOld.erase(key);
        MediaSourceUrlStruct::RecycleHashSet(std::move(needed));
        ZemkoLib::CacheManager::RemoveMemoryCache(onlyOld);
      }
      MediaSourceUrlStruct::RecycleHashSet(std::move(onlyOld));
    }
    if (AppFeatureOption::DefaultBehaviourOptions::ALWAYS_CLEAR_CACHE) ZemkoLib::CacheManager::ClearAllMemoryCache(true);
    Engine::Tasks::Start(LoadSceneTask(oldScene, newScene, engineSceneName));
  }
  AppAnalytic::LogScene(newScene->name);
}

// The parameters are taken by value since the coroutine runs on after its caller has returned;
// references to the caller's locals would dangle.
Engine::Task NavigationManager::LoadSceneTask(SceneDataPtr oldScene, SceneDataPtr newScene, std::string engineSceneName) {
  // Makes BackClicked ignore the back key, apart from an override, until the active scene changes.
  sceneIsLoading_ = true;
  co_await Engine::NextFrame();
  // The new scene must not load before the old script has finished its close animation, which can
  // take many frames.
  co_await CloseCurrentScene();
  // The count is raised and saved on this path only; a refresh or a load in place does not count
  // as another view.
  newScene->AddWatchedCount();
  if (const auto& catalogue = Catalogue()) catalogue->SaveSceneData(*newScene);
  // Turns the user by the difference between the two default orientations: from 30 to 90 degrees
  // is a turn of 60, and with no old scene the full 90 is applied.
  Run(rigActions.rotateUserHorizontal, newScene->defaultOrientation - (oldScene ? oldScene->defaultOrientation : 0.f));
  Engine::SceneManager::LoadScene(engineSceneName);
}

// Ends at once when there is no media scene or it has closed already. Otherwise it asks for an
// animated close and ends when the script is gone or both of its flags are false.
Engine::Task NavigationManager::CloseCurrentScene() {
  MediaSceneScriptBase* current = MediaSceneScriptBase::currentScene();
  if (!current || !(current->targetOpen() || current->isOpened())) co_return;
  current->CloseCurrentScene(false);
  // The pointer is fetched again on every pass because the script can be destroyed between two
  // waits.
  while ((current = MediaSceneScriptBase::currentScene()) && (current->targetOpen() || current->isOpened()))
    co_await Engine::WaitFrames(3);
}

// The cases are tried in a fixed order and the first that applies takes the key press: override,
// running load, back stack, splash scene, project library, quit question. Moving one changes what
// the key does in the others.
void NavigationManager::BackClicked() {
  if (backOverrideAction_) {
    // Taken before it runs, so that an action may set the next override.
    const BackOverrideAction overrideAction = std::move(*backOverrideAction_);
    backOverrideAction_.reset();
    if (overrideAction.action) overrideAction.action();
    return;
  }
  if (sceneIsLoading_) return;
  if (BackToLastScene()) return;
  const std::string& activeScene = Engine::SceneManager::activeSceneName();
  // On the splash scene the app quits without asking.
  if (activeScene == SCENE_SPLASH) {
    BackClicked_ConfirmQuit(true);
    return;
  }
  if (DataContainer::instance().enableProjectLibrary() && activeScene != SCENE_PROJECT_LIBRARY) {
    Engine::Tasks::Start(BackToProjectLibrary());
    return;
  }
  PublishPlatformAPIBase& platform = PublisherPlatformService::publishApi();
  // The first press asks. A further press while the question is pending quits only if the platform
  // allows leaving by repeated back presses, and otherwise does nothing.
  if (!exitDialogShowed_) {
    Run(hudActions.showQuitDialog, [&platform] { return platform.GetExitAppString(); },
        [](bool confirm) { instance().BackClicked_ConfirmQuit(confirm); });
    exitDialogShowed_ = true;
    return;
  }
  if (platform.MultiBackExitApp()) BackClicked_ConfirmQuit(true);
}

// Called with the user's answer, or directly with true where no question is asked. The flag is
// cleared for both answers, so after a refusal the next back press asks again.
void NavigationManager::BackClicked_ConfirmQuit(bool confirm) {
  exitDialogShowed_ = false;
  if (!confirm) {
    Engine::Debug::Log("NavigationManager.BackClicked_ConfirmQuit() not confirm, quit won't be performed.");
    return;
  }
  Engine::Debug::Log("NavigationManager.BackClicked_ConfirmQuit() Application will quit.");
  Engine::Application::Quit();
}

bool NavigationManager::BackToLastScene() {
  if (backStack_.empty()) return false;
  // Copied, since pop_back destroys the element that back() refers to.
  const SceneStackStatus entry = backStack_.back();
  backStack_.pop_back();
  Engine::Debug::LogFormat("NavigationManager.BackToLastScene() back to scene id={0} streaming={1}", entry.sceneId,
                           entry.isStreaming);
  StartLoadScene(entry.sceneId, entry.isStreaming, 0, false, true, std::nullopt);
  return true;
}

// Only one override is held: a new one replaces the old, whose action is then never run.
void NavigationManager::SetOverrideBackAction(BackOverrideAction newAction) {
  instance().backOverrideAction_ = std::move(newAction);
}

// Compares keys, as two std::function objects cannot be compared. An owner whose override has been
// replaced meanwhile does not remove the newer one.
void NavigationManager::UnsetOverrideBackAction(const BackOverrideAction& oldAction) {
  auto& current = instance().backOverrideAction_;
  if (current && current->key == oldAction.key) current.reset();
}

void NavigationManager::ExhibitionRestartApp() {
  if (Engine::SceneManager::activeSceneName() == SCENE_PREPARE) return;
  // Closing at once spares the task started below the wait for the close animation.
  if (MediaSceneScriptBase* current = MediaSceneScriptBase::currentScene()) current->CloseCurrentScene(true);
  NavigationManager& navigation = instance();
  Engine::Tasks::Start(DataContainer::instance().enableProjectLibrary() ? navigation.BackToProjectLibrary()
                                                                       : navigation.RestartCurrentHub());
}

// Both tasks call this after CloseCurrentScene has ended, because it takes away the selection and
// the cached media that a shown scene works with. The back override is not touched here.
void NavigationManager::ClearData() {
  ZemkoLib::ObjectPoolSystem::ClearObjectPooling();
  AppLogicCenter::ClearAllValues();
  Run(hudActions.clearElements);
  ZemkoLib::CacheManager::ClearAllMemoryCache(true);
  ZemkoLib::FileDownloader::StopAllDownload();
  DataContainer& data = DataContainer::instance();
  data.RemoveSelectedScene();
  data.ClearUserMessage();
  backStack_.clear();
}

Engine::Task NavigationManager::RestartCurrentHub() {
  co_await CloseCurrentScene();
  ClearData();
  // The arguments mean horizontal and vertical, so only the horizontal rotation is reset.
  Run(rigActions.resetUserRotation, true, false);
  DataContainer::instance().SwitchToOnlineMode();
  Engine::SceneManager::LoadSceneAsync(SCENE_PREPARE);
}

Engine::Task NavigationManager::BackToProjectLibrary() {
  // Tested before the close, so that a project without a registered library scene, or a user
  // already in the library, loses no state.
  if (!Engine::SceneManager::IsRegistered(SCENE_PROJECT_LIBRARY) ||
      Engine::SceneManager::activeSceneName() == SCENE_PROJECT_LIBRARY)
    co_return;
  co_await CloseCurrentScene();
  ClearData();
  Run(rigActions.resetUserRotation, true, false);
  Engine::SceneManager::LoadScene(SCENE_PROJECT_LIBRARY);
}

void NavigationManager::OpenFromCommand(int sceneId) {
  // A command carries no streaming choice, so the mode of the current selection is kept. The scene
  // being left goes on the back stack.
  StartLoadScene(sceneId, DataContainer::instance().selectedSceneStreaming, 0, true, true, std::nullopt);
}

void NavigationManager::DoSceneBack(const CommandExecuter::CommandParameter& param) {
  // A target id above 0 makes this a jump, which adds to the back stack; with no parameter or an
  // id of 0 the stack is popped instead.
  if (param && param->targetSceneEntry.targetSceneId > 0) {
    SceneJump(param);
  } else {
    instance().BackToLastScene();
  }
}

void NavigationManager::SceneJump(const CommandExecuter::CommandParameter& param) {
  if (param) OpenFromCommand(param->targetSceneEntry.targetSceneId);
}

void NavigationManager::DoSceneHome(const CommandExecuter::CommandParameter& param) {
  if (param && param->targetSceneEntry.targetSceneId > 0) {
    SceneJump(param);
    return;
  }
  // Without a target, home is the catalogue's start scene; when there is no catalogue or no start
  // scene the command does nothing.
  const std::shared_ptr<SceneDataManagerBase>& catalogue = Catalogue();
  if (!catalogue) return;
  if (const SceneDataPtr start = catalogue->GetStartSceneData(DataContainer::instance().startAsStreaming))
    OpenFromCommand(start->id);
}

void NavigationManager::ReturnToProjectLibrary(const CommandExecuter::CommandParameter&) {
  Engine::Tasks::Start(instance().BackToProjectLibrary());
}

void NavigationManager::RestartHub(const CommandExecuter::CommandParameter&) {
  Engine::Tasks::Start(instance().RestartCurrentHub());
}

bool NavigationManager::CanStartLoadScene(int sceneId, bool canStream) {
  const std::shared_ptr<SceneDataManagerBase>& catalogue = Catalogue();
  const SceneDataPtr scene = catalogue ? catalogue->GetSceneData(sceneId, false) : nullptr;
  // Each lookup depends on the one before, so a missing catalogue, scene or source ends as a null
  // source and the answer false.
  const MediaSourceData* source = scene ? catalogue->GetMediaSource(scene->mediaSourceId) : nullptr;
  if (!source || (source->sourceType != MediaSourceType::video && source->sourceType != MediaSourceType::image)) return false;
  const DataContainer& data = DataContainer::instance();
  // A fully cached scene can open in any mode. Otherwise the caller must accept streaming, the app
  // must be online and streaming must be enabled. Whether the current scene is still loading is
  // not looked at here.
  return catalogue->IsScenePlayable(*scene, false) || (canStream && !data.offlineMode && data.enableStreaming());
}

std::string NavigationManager::EngineSceneFor(const MediaSourceData& source) { return EngineSceneForSource(source); }

}  // namespace Orvanta
