/*
 * Runs a media scene from reading its record to closing it. LoadNewScene picks the scene and
 * medium, builds the mesh, runs the start command and starts loading media, controls and
 * interactions. A separate task waits until the loading count is down and the interactions are
 * ready, then opens the scene. Loading and closing can overlap, so the opening task checks
 * targetOpen before it shows anything. Derived scenes load their own kind of medium and report
 * failures through ErrorCallback, which ends in the log, the error report and a message to the
 * user.
 */
#include "scenes/MediaSceneScript.hpp"

#include <cctype>
#include <charconv>

#include "appstate/AppLogicCenter.hpp"
#include "appstate/AppManager.hpp"
#include "appstate/CommandExecuter.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "content/APICommunicationService.hpp"
#include "content/AppFeatureOption.hpp"
#include "content/EnumName.hpp"
#include "content/MediaQualityHelperService.hpp"
#include "engine/Log.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "scenes/RigQueries.hpp"
#include "scenes/SceneHUD.hpp"
#include "xr/UserRigManager.hpp"

namespace Orvanta {

using Engine::Debug;

namespace {
// A number in the invariant form; 0 for a text that is not one.
float ParseFloatOrZero(const std::string& text) {
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
  // Text after the number is ignored: " +180deg" gives 180. A number out of float range gives 0.
  float value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  if (begin < end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() ? value : 0.f;
}
}  // namespace

std::string MediaErrorUserMessage(const MediaSourceUrlStruct& url, const char* notPlayableKey) {
  // An empty address or one made only of blanks means there is no medium, and that message takes
  // the place of the caller's.
  bool blank = url.url.find_first_not_of(" \t\r\n") == std::string::npos;
  return ZemkoLib::LocalizeReader::GetString(blank ? "Error_Media_Not_Exist" : notPlayableKey);
}

MediaSceneScript::MediaSceneScript() : mediaMeshAssetObject(MediaMeshAsset::Default()) {}

void MediaSceneScript::OnCreate() {
  MediaSceneScriptBase::OnCreate();
  // Without an AppManager the scene runs on its own. This has to be known before OnStart, because
  // loading chooses between test data and the selected scene by it.
  singleSceneDebug = AppManager::instance() == nullptr;
  SetEnableStereoCamera(isStereo());
  // The callback holds a reference that it checks on each call, so an error reported after the
  // scene is gone is dropped.
  Engine::Ref<MediaSceneScript> self(this);
  ErrorCallback = [self](int id, const std::string& user, const std::string& tech, const std::string& stack) {
    if (auto* s = self.Get()) s->SceneErrorReceived(id, user, tech, stack);
  };
}

void MediaSceneScript::OnStart() {
  MediaSceneScriptBase::OnStart();
  LoadNewScene();
  // Started after LoadNewScene, so loads begun there have already raised the loading count when
  // the task looks at it.
  StartTask(WaitForLoadFinish());
}

bool MediaSceneScript::isMediaStreaming() const { return DataContainer::instance().selectedSceneStreaming; }

void MediaSceneScript::LoadNewScene() {
  MediaSceneScriptBase::LoadNewScene();
  Debug::Log("MediaSceneScriptBase.LoadNewScene() Start load new Scene.");
  // The order matters: the later steps read the scene and source chosen here, and LoadSceneMedia
  // may need the mesh that LoadMediaMesh creates.
  RefreshMediaInfo();
  LoadMediaMesh();
  OnSceneStart();
  LoadSceneMedia();
  LoadHUDControl();
  LoadMediaInteraction();
  LoadLogicVariable();
}

void MediaSceneScript::RefreshMediaInfo() {
  // Run on its own, the scene plays its test data when it has some, else the selected scene.
  if (singleSceneDebug && sceneTestData) {
    CreateTestEnvironment();
    return;
  }
  DataContainer& data = DataContainer::instance();
  const auto& catalogue = data.sceneDataManager();
  const bool streamed = data.selectedSceneStreaming;
  // The new version is asked for only when streaming and when the catalogue has the scene in it;
  // otherwise the lookup is made with false.
  const bool newVersion = streamed && catalogue && catalogue->SceneExist(data.selectedSceneId, true);
  usedScene_ = catalogue ? catalogue->GetSceneData(data.selectedSceneId, newVersion) : nullptr;
  // Cleared first, so a refresh that finds no source does not keep the one of the scene before.
  usedMediaSource.reset();
  if (catalogue && usedScene_)
    if (const MediaSourceData* source = catalogue->GetMediaSource(usedScene_->mediaSourceId)) usedMediaSource = *source;
  endCommandOverride = data.endSceneCommandOverride;
  mediaFileUrl = MediaSourceUrlStruct::Empty;
  mediaFileLocalPath.clear();
  if (catalogue && usedScene_) {
    auto entry = usedScene_->requiredResourcesDict.find(usedScene_->mediaSourceId);
    if (entry != usedScene_->requiredResourcesDict.end()) {
      MediaQualityType quality = MediaQualityHelperService::GetResQualityIntersect(entry->second);
      mediaFileUrl = catalogue->GetMediaSourceMainUrl(usedScene_->mediaSourceId, quality);
      // The cached path is worked out from the address of the quality picked above. When
      // streaming, the address is then replaced by that of the user's streaming quality, so this
      // line has to stay ahead of that change.
      mediaFileLocalPath = ZemkoLib::CacheManager::GetCachedFilePath(mediaFileUrl, shouldFilePathWithPrefix());
      if (streamed && data.userSettingData)
        mediaFileUrl = catalogue->GetMediaSourceMainUrl(usedScene_->mediaSourceId, data.userSettingData->streamingQuality());
    }
  }
}

void MediaSceneScript::CreateTestEnvironment() {
  if (!sceneTestData) return;
  // Cleared on each run, so a refresh can succeed once the file is there.
  testMediumMissing_ = false;
  usedScene_ = sceneTestData->scene;
  usedMediaSource = sceneTestData->mainSource;
  mediaFileUrl = sceneTestData->mediaUrl;
  mediaFileLocalPath = mediaFileUrl.url;
  // A local medium must be there: a scene without its medium is not opened.
  const std::string& prefix = ZemkoLib::PlatformSpec::fileProtocol();
  if (mediaFileUrl.url.starts_with(prefix)) {
    const std::string localPath = mediaFileUrl.url.substr(prefix.size());
    if (!ZemkoLib::FileManager::ExistFile(localPath, true)) {
      Engine::Debug::LogErrorFormat("MediaSceneScript.CreateTestEnvironment(): the medium {0} is missing", localPath);
      testMediumMissing_ = true;
      // With both records dropped, the steps that follow find no scene and skip their work, such
      // as the start command and the logic variables.
      usedScene_.reset();
      usedMediaSource.reset();
      return;
    }
    // As a cached medium is handed over: a plain path to the scenes that read files themselves.
    if (!shouldFilePathWithPrefix()) mediaFileLocalPath = localPath;
  }
  if (usedScene_)
    Engine::Debug::LogFormat("MediaSceneScript.CreateTestEnvironment(): test scene id={0} name={1} medium={2}", usedScene_->id,
                             usedScene_->name, mediaFileUrl.url);
}

void MediaSceneScript::LoadMediaMesh() {
  // A medium without a view type is shown on the sphere (on this scene's copy of the record).
  MediaViewType viewType = usedMediaSource ? usedMediaSource->viewType : MediaViewType::sphere;
  if (usedMediaSource && viewType == MediaViewType::none) usedMediaSource->viewType = viewType = MediaViewType::sphere;
  Engine::Prefab* prefab = mediaMeshAssetObject.GetTemplate(viewType);
  Engine::GameObject* go = prefab ? prefab->Instantiate() : nullptr;
  auto* mesh = go ? go->GetComponent<MediaMeshController>() : nullptr;
  // Set even when null, so no earlier mesh stays referenced. Users of meshController check it
  // before use, and loading goes on without a mesh.
  meshController = mesh;
  if (!mesh) {
    Debug::LogError("MediaSceneScriptBase.LoadMediaMesh(): no media mesh template");
    return;
  }
  mesh->transform()->SetPosition({0, 0, 0});
  // This tints the material the controller starts with. The stereo material swapped in next is not
  // touched by it, but the built-in one is created black as well.
  mesh->SetMediaOpen(false);
  mesh->SetMediaMaterial(isStereo());
  // The overlay is created along with the mesh, so the fade must be given the new one after each
  // load.
  if (auto* fade = sceneOpenCloseAnim.Get()) fade->SetMediaBlocker(mesh->GetMediaBlockerRenderer());
}

Engine::Vector2 MediaSceneScript::ReadViewAngle() const {
  // No parameters at all give 0 x 0, which the sphere shows as the full 360 degrees. With
  // parameters, a missing name takes its default and an unreadable text gives 0: xAngle "180"
  // without yAngle gives 180 x 180.
  if (!usedMediaSource || !usedMediaSource->viewParameter) return {0, 0};
  auto read = [&](const char* name, float fallback) {
    const auto& params = *usedMediaSource->viewParameter;
    auto it = params.find(name);
    if (it == params.end()) return fallback;
    return ParseFloatOrZero(it->second);
  };
  return {read("xAngle", 360.f), read("yAngle", 180.f)};
}

void MediaSceneScript::OnSceneStart() {
  if (!usedScene_ || !usedScene_->startSceneCommand || usedScene_->startSceneCommand->type == CommandType::none) return;
  const SceneCommandModel& cmd = *usedScene_->startSceneCommand;
  Debug::LogFormat("MediaSceneScriptBase.OnSceneStart() triggered. current scene id={0}, cmd type={1}", usedScene_->id,
                   EnumName(cmd.type));
  CommandExecuter::ExecuteCommand(cmd.type, cmd.parameters);
}

void MediaSceneScript::OnSceneEnd() {
  // An override wins even when its type is none, and then the scene's own end command does not
  // run. With neither an override nor a scene, the empty override stands for no command.
  const bool isOverride = endCommandOverride.has_value();
  const std::optional<SceneCommandModel>& cmd = isOverride ? endCommandOverride
                                                           : (usedScene_ ? usedScene_->endSceneCommand : endCommandOverride);
  if (!cmd || cmd->type == CommandType::none) return;
  Debug::LogFormat("MediaSceneScriptBase.OnSceneEnd() triggered. current scene id={0}, cmd type={1} is override={2}",
                   usedScene_ ? usedScene_->id : -1, EnumName(cmd->type), isOverride);
  CommandExecuter::ExecuteCommand(cmd->type, cmd->parameters);
}

std::vector<std::shared_ptr<MediaInteractionDataModel>> MediaSceneScript::GetMIControlElementCollection() const {
  std::vector<std::shared_ptr<MediaInteractionDataModel>> list;
  if (usedScene_) {
    for (const SceneCommandModel& cmd : usedScene_->commandWithUI) {
      std::string key = "Command";
      if (cmd.type == CommandType::playPause) {
        // Play and pause make no sense without a time reference, so the button is left out.
        if (!timeRef()) continue;
        key = "Command_PlayPause";
      }
      auto model = std::make_shared<MediaInteractionDataModel>(key);
      model->miAdditionalData["Command"] = cmd;
      list.push_back(std::move(model));
    }
  }
  const DataContainer& data = DataContainer::instance();
  using Condition = HubLibraryData::ShowLibraryButtonCondition;
  // Without library settings the button counts as always wanted, though enableProjectLibrary can
  // still rule it out.
  Condition condition = data.hubLibraryData ? data.hubLibraryData->showProjectLibraryButton : Condition::always;
  Debug::LogWarning("Feature Test DataContainer.instance.hubSetting.showProjectLibraryButton=" + EnumName(condition));
  if (data.enableProjectLibrary() && condition != Condition::never) {
    bool add = condition == Condition::always;
    if (condition == Condition::startscene && usedScene_) {
      const auto& catalogue = data.sceneDataManager();
      auto start = catalogue ? catalogue->GetStartSceneData(data.startAsStreaming) : nullptr;
      // With startscene the button appears only in the scene whose id is that of the start scene;
      // without a start scene it is left out.
      add = start && start->id == usedScene_->id;
    }
    if (add)
      if (auto model = SceneHUD::GetReturnToLibraryButtonModel()) list.push_back(model);
  }
  // Only a streamed video can stall, so other media get no indicator.
  if (isMediaStreaming() && usedMediaSource && usedMediaSource->sourceType == MediaSourceType::video)
    if (auto model = SceneHUD::GetVideoStallIndicatorModel()) list.push_back(model);
  return list;
}

void MediaSceneScript::LoadHUDControl() {
  // The elements are initialised from this data, so it has to be set first.
  SceneHUD::SetNewElementDataDict(GetMIControlElementCollection());
  SceneHUD::InitializeElements();
}

void MediaSceneScript::LoadMediaInteraction() {
  std::vector<MediaInteractionDataModel> models;
  if (usedScene_) {
    // A copy, so the watermark elements added below do not end up in the scene's record and pile
    // up with each load.
    models = usedScene_->mediaInteractions;
    const bool watermark = DataContainer::instance().showWatermark() || AppFeatureOption::ProgramTestFeatureOptions::FORCE_WATERMARK;
    if (watermark && SceneElements::watermarkModels) {
      auto extra = SceneElements::watermarkModels();
      models.insert(models.end(), extra.begin(), extra.end());
    }
  }
  if (models.empty()) {
    // With the manager gone and its reference reset, IsLoadFinished has no interactions to wait
    // for.
    if (auto* manager = mediaInteractiveManager.Get()) Engine::Object::Destroy(manager->gameObject());
    mediaInteractiveManager.Reset();
    return;
  }
  // A manager that is already there is emptied and used again instead of creating a second one.
  if (auto* manager = mediaInteractiveManager.Get())
    manager->ClearMIElements();
  else
    mediaInteractiveManager = SceneElements::CreateManager();
  LoadMediaInteraction_InitManager();
  if (auto* manager = mediaInteractiveManager.Get()) {
    manager->SetMIData(models);
    manager->CreateMIElements();
    // Goes together with IsLoadFinished, which does not wait for the elements when streaming. If
    // only one of the two changed, a scene could wait for elements nobody loads.
    if (!isMediaStreaming()) manager->LoadMIElements();
  }
}

void MediaSceneScript::LoadMediaInteraction_InitManager() {
  if (auto* manager = mediaInteractiveManager.Get())
    manager->InitProcessor(MediaInteractionManagerBase::ProcessorType::still, timeRef());
}

void MediaSceneScript::LoadLogicVariable() {
  if (!usedScene_) return;
  // CloseCurrentScene removes the same keys, so the two loops must stay in step.
  for (const auto& [key, value] : usedScene_->sceneLogicVariable) AppLogicCenter::AddKey(key, value, false);
}

bool MediaSceneScript::IsLoadFinished() const {
  // Without a current scene this stays false, so WaitForLoadFinish keeps waiting and the scene is
  // not opened.
  if (!currentScene()) return false;
  auto* manager = mediaInteractiveManager.Get();
  return isMediaStreaming() || !manager || manager->isAllMILoaded();
}

Engine::Task MediaSceneScript::LoadSceneFinish_Extra() { co_await Engine::NextFrame(); }

Engine::Task MediaSceneScript::WaitForLoadFinish() {
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  // The medium comes first and the interactions second; a count of 0 alone does not open the
  // scene.
  co_await Engine::WaitUntil([this] { return loadingCount <= 0; });
  co_await Engine::WaitUntil([this] { return IsLoadFinished(); });
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  // A close asked for while loading is not undone by the end of loading.
  if (!targetOpen()) co_return;
  // Nothing to show: a scene test whose medium is missing stays closed, however fast the failed
  // loads ended.
  if (testMediumMissing_) co_return;
  LoadSceneFinish();
  co_await LoadSceneFinish_Extra();
  // LoadSceneFinish_Extra takes at least a frame, and more if a derived scene makes it longer, so
  // a close may have come in meanwhile.
  if (!targetOpen()) co_return;
  SetOpened(true);
  if (auto* manager = mediaInteractiveManager.Get()) manager->StartShowMediaInteraction();
  Debug::LogFormat("MediaSceneScriptBase.LoadSceneFinish() Load Scene finished. scene id={0}", usedScene_ ? usedScene_->id : -1);
}

void MediaSceneScript::LoadSceneFinish() {
  // The medium turns visible at once but is still behind the black blocker; the fade started next
  // uncovers it.
  if (auto* mesh = meshController.Get()) mesh->SetMediaOpen(true);
  if (auto* fade = sceneOpenCloseAnim.Get()) fade->Switch(true);
  SceneHUD::SwitchHUDShow(true);
  UserRigManager::ShowVisualObjects(true);
}

void MediaSceneScript::RefreshCurrentScene() {
  Debug::Log("MediaSceneScriptBase.RefreshCurrentScene() Start refresh current Scene.");
  // Reads the scene and medium again before the medium is refreshed. The mesh, the controls, the
  // interactions and the logic variables are not loaded again from here.
  RefreshMediaInfo();
  RefreshCurrentMedia();
}

void MediaSceneScript::CloseCurrentScene(bool immediate) {
  MediaSceneScriptBase::CloseCurrentScene(false);
  SceneHUD::ClearElements();
  SceneHUD::SwitchHUDShow(false);
  if (auto* fade = sceneOpenCloseAnim.Get()) fade->Switch(false, immediate);
  if (auto* manager = mediaInteractiveManager.Get()) manager->ClearMIElements();
  UserRigManager::ShowVisualObjects(false);
  if (usedScene_)
    for (const auto& [key, value] : usedScene_->sceneLogicVariable) AppLogicCenter::RemoveKey(key);
  // An immediate close blackens the medium and reports the scene closed within this call.
  // Otherwise both wait for the fade, so the picture does not vanish in the middle of it.
  if (immediate) {
    if (auto* mesh = meshController.Get()) mesh->SetMediaOpen(false);
    SetOpened(false);
  } else {
    StartTask(WaitForSceneClose());
  }
}

Engine::Task MediaSceneScript::WaitForSceneClose() {
  // The animation is fetched again each frame, so the loop also ends when it is destroyed. Without
  // one, the scene closes at once.
  while (auto* fade = sceneOpenCloseAnim.Get()) {
    if (!fade->isDoingAnim()) break;
    co_await Engine::NextFrame();
  }
  if (auto* mesh = meshController.Get()) mesh->SetMediaOpen(false);
  SetOpened(false);
}

// The technical text goes to the log and the report, while the user is shown only userMsg. The
// scene is not closed here, so it can still open after a failed load.
void MediaSceneScript::SceneErrorReceived(int errorId, const std::string& userMsg, const std::string& techMsg,
                                          const std::string& stackTrace) {
  Debug::LogErrorFormat("MediaSceneScriptBase.SceneErrorReceived(): {0}, userMsg={1}", techMsg, userMsg);
  APICommunicationService::ReportError(errorId, userMsg, techMsg, stackTrace);
  DataContainer::instance().AddUserMessage(userMsg);
}

}  // namespace Orvanta
