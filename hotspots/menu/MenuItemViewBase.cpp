/*
 * Keeps one pooled menu item in step with its scene's download. SetView binds entry and scene,
 * InitializeStatus picks the first status, and from there the size query, the buttons and a
 * per-frame watcher move it on through SwitchStatus. Answers can arrive late: callbacks made by
 * ForThisBinding drop out once SetView or ResetValue has raised the binding serial, and the
 * coroutines go through a reference to the item that they test again after waiting.
 */
#include "hotspots/menu/MenuItemViewBase.hpp"

#include "appstate/DataContainer.hpp"
#include "content/APICommunicationService.hpp"
#include "content/AppUtility.hpp"
#include "engine/Log.hpp"
#include "scenes/elements/MIManager.hpp"

namespace Orvanta {

using Status = MenuItemViewBase::MenuMediaItemStatus;

const std::set<int> MenuItemViewBase::showErrorCol{1};

namespace {
SceneDataManagerBase* Catalogue() {
  const auto& catalogue = DataContainer::instance().sceneDataManager();
  return catalogue.get();
}
}  // namespace

Engine::Component* MenuItemViewBase::TaskContext() {
  if (MIManager* manager = MIManager::instance()) return manager;
  return this;
}

// Raising the serial silences size and error callbacks still under way, and clearing resetView_
// keeps the next OnEnable from loading a cover for the dropped scene.
void MenuItemViewBase::ResetValue() {
  resetView_ = false;
  if (downloadDetectTask_.IsRunning()) downloadDetectTask_.Stop();
  downloadDetectTask_ = {};
  // A pooled item keeps nothing of its last scene: enabling it again resumes no download.
  ++bindingSerial_;
  sceneObj_.reset();
  currentStatus_ = Status::NotPrepared;
  playAction_ = nullptr;
}

void MenuItemViewBase::SetView(const MenuElementItemDataModel& entry, SceneDataPtr scene, PlayAction playAction) {
  ++bindingSerial_;
  gameObject()->name = entry.title;
  sceneObj_ = std::move(scene);
  menuItemObj_ = entry;
  coverImgSourceId_ = entry.coverImageMediaId;
  playAction_ = std::move(playAction);
  playActionCooldown_ = false;
  // Cleared before StartLoadItem, since an item without a streamer or cover is marked ready inside
  // that very call.
  isReadyToShow_ = false;
  totalFileSizeMB_ = 0;
  resetView_ = true;
  // An inactive item keeps resetView_ set, and OnEnable starts the load later.
  if (gameObject()->activeInHierarchy()) StartLoadItem();
  DataContainer& data = DataContainer::instance();
  const bool downloadAll = data.userSettingData && data.userSettingData->enableDownloadAllMediaAtStart();
  SceneDataManagerBase* catalogue = Catalogue();
  // With download-all or exhibition mode, a scene that is already playable counts as downloaded by
  // the user. InitializeStatus needs that flag to choose Downloaded, so SetView has to come before
  // it.
  if ((downloadAll || data.exhibitionMode()) && catalogue && sceneObj_ && catalogue->IsScenePlayable(*sceneObj_, false) &&
      !sceneObj_->userDownloaded) {
    sceneObj_->userDownloaded = true;
    sceneObj_->SaveData();
  }
}

void MenuItemViewBase::StartLoadItem() {
  if (!resetView_) return;
  SceneDataManagerBase* catalogue = Catalogue();
  const MediaSourceUrlStruct record =
      catalogue ? catalogue->GetMediaSourceMainUrl(coverImgSourceId_, MediaQualityType::thumb) : MediaSourceUrlStruct{};
  Engine::Debug::LogFormat(
      "MenuMediaItemUIView.StartLoadItem() start retrieve cover! targetSceneId={0}, coverid={1}",
      sceneObj_ ? sceneObj_->id : 0, coverImgSourceId_);
  StartLoadItem_RetrieveCover(record);
  resetView_ = false;
}

void MenuItemViewBase::OnEnable() {
  StartLoadItem();
  // Takes up a download again when the item returns with status Downloading but its watcher no
  // longer runs.
  if (!resetView_ && currentStatus_ == Status::Downloading && !downloadDetectTask_.IsRunning() && sceneObj_)
    DownloadScene_Start();
}

// A scene that is playable and marked as downloaded becomes Downloaded at once if it has no update
// or the app is offline. Online, the other cases query the size first, and the status follows in
// the callbacks.
void MenuItemViewBase::InitializeStatus() {
  SceneDataManagerBase* catalogue = Catalogue();
  if (!catalogue || !sceneObj_) return;
  const bool offline = DataContainer::instance().offlineMode;
  if (catalogue->IsScenePlayable(*sceneObj_, false) && sceneObj_->userDownloaded) {
    if (!catalogue->HasSceneUpdate(sceneObj_->id) || offline) {
      SwitchStatus(Status::Downloaded);
    } else {
      RetrieveFullSize_Start();
    }
    return;
  }
  if (offline) return;  // stays NotPrepared
  RetrieveFullSize_Start();
}

void MenuItemViewBase::RetrieveFullSize_Start() {
  SceneDataManagerBase* catalogue = Catalogue();
  if (!catalogue || !sceneObj_) return;
  catalogue->RetrieveFullFileSize(
      TaskContext(), sceneObj_, ForThisBinding([](MenuItemViewBase* item) {
        // sceneObj_ is not null here, as it is cleared only where the serial is raised too. The
        // size is stored before the refresh because a resumed download works out its MB text from
        // it.
        item->SetFullFileSize(item->sceneObj_->fullSize);
        item->RefreshDownloadStatus();
      }),
      ForThisBinding([](MenuItemViewBase* item, int errorId, const std::string& userMsg, const std::string& techMsg,
                        const std::string& stackTrace) {
        item->SetFullFileSize(-1);
        item->OutputError(errorId, userMsg, techMsg, stackTrace);
        SceneDataManagerBase* cat = Catalogue();
        // A failed size query does not hold back a scene that can already be played.
        item->SwitchStatus(cat && cat->IsScenePlayable(*item->sceneObj_, false) ? Status::Downloaded
                                                                                 : Status::NotValid);
      }));
}

void MenuItemViewBase::RefreshDownloadStatus() {
  SceneDataManagerBase* catalogue = Catalogue();
  if (!catalogue || !sceneObj_) return;
  // The download may have been started before this binding. It is joined through
  // DownloadScene_Start, so the catalogue's DownloadScene is also called for an id that is already
  // downloading.
  if (catalogue->IsSceneDownloading(sceneObj_->id, false)) {
    Engine::Debug::Log("MenuMediaItem.RefreshStatus() DownloadingMark detected, continue download id=" +
                       std::to_string(sceneObj_->id));
    DownloadScene_Start();
  } else {
    SwitchStatus(catalogue->HasSceneUpdate(sceneObj_->id) ? Status::NeedUpdate : Status::NotDownloaded);
  }
}

void MenuItemViewBase::DownloadScene_Start() {
  SceneDataManagerBase* catalogue = Catalogue();
  if (!catalogue || !sceneObj_) return;
  catalogue->DownloadScene(sceneObj_->id, [] {},
                           ForThisBinding([](MenuItemViewBase* item, int errorId, const std::string& userMsg,
                                             const std::string& techMsg, const std::string& stackTrace) {
                             // Only reports; the status changes when the watcher sees that the
                             // download has ended.
                             item->OutputError(errorId, userMsg, techMsg, stackTrace);
                           }));
  if (downloadDetectTask_.IsRunning()) downloadDetectTask_.Stop();
  downloadDetectTask_ = StartTask(DownloadScene_DetectionTask(sceneObj_->id));
  SwitchStatus(Status::Downloading);
}

Engine::Task MenuItemViewBase::DownloadScene_DetectionTask(int sceneId) {
  const Engine::Ref<MenuItemViewBase> self(this);
  SetDownloadProgress(0);
  // The first check comes two frames after the start, so a download the catalogue registers within
  // them is not mistaken for one that has ended.
  co_await Engine::NextFrame();
  co_await Engine::NextFrame();
  while (true) {
    MenuItemViewBase* item = self.Get();
    SceneDataManagerBase* catalogue = Catalogue();
    if (!item || !catalogue) co_return;
    // The loop ends without knowing why the download stopped; playability below decides between
    // Downloaded and a fresh look at the catalogue.
    if (!catalogue->IsSceneDownloading(sceneId, false)) break;
    item->SetDownloadProgress(catalogue->DownloadScene_GetProgress(sceneId));
    co_await Engine::NextFrame();
  }
  co_await Engine::NextFrame();
  MenuItemViewBase* item = self.Get();
  SceneDataManagerBase* catalogue = Catalogue();
  if (!item || !catalogue || !item->sceneObj_) co_return;
  // The catalogue replaces the scene record when a download takes over a new version.
  if (const SceneDataPtr fresh = catalogue->GetSceneData(sceneId, false)) item->sceneObj_ = fresh;
  if (catalogue->IsScenePlayable(*item->sceneObj_, false)) {
    item->SwitchStatus(Status::Downloaded);
  } else {
    item->RefreshDownloadStatus();
  }
}

void MenuItemViewBase::CancelDownloadSceneClicked() {
  SceneDataManagerBase* catalogue = Catalogue();
  if (!catalogue || !sceneObj_) return;
  // The watcher goes first so that it does not react to the end of the download itself. The id
  // must no longer count as downloading when RefreshDownloadStatus runs, or that call would start
  // the download again.
  if (downloadDetectTask_.IsRunning()) downloadDetectTask_.Stop();
  catalogue->CancelDownloadScene(sceneObj_->id);
  RefreshDownloadStatus();
}

void MenuItemViewBase::DeleteSceneClicked() {
  SceneDataManagerBase* catalogue = Catalogue();
  if (!catalogue || !sceneObj_) return;
  Engine::Debug::LogFormat("MenuMediaItem.DeleteMedia(): Delete media, id={0}", sceneObj_->id);
  catalogue->DeleteScene(sceneObj_->id, false);
  if (DataContainer::instance().offlineMode) {
    // The listening menu may reset and park the item inside this call, so nothing of it is used
    // afterwards.
    recycleRequestEvent.Raise(this);
    return;
  }
  SwitchStatus(Status::NotPrepared);
  InitializeStatus();
}

void MenuItemViewBase::SwitchStatus(MenuMediaItemStatus status) { currentStatus_ = status; }

void MenuItemViewBase::SetFullFileSize(float sizeMB) { totalFileSizeMB_ = AppUtility::GetMBIntFromFloat(sizeMB); }

void MenuItemViewBase::OnPlayButtonClicked() { CallPlay(false); }

// Play and streaming share one cool-down, so a second click of either kind during it is ignored.
void MenuItemViewBase::CallPlay(bool streaming) {
  if (playActionCooldown_) return;
  if (playAction_ && sceneObj_) playAction_(sceneObj_->id, streaming);
  StartTask(PlayCooldownTask());
}

Engine::Task MenuItemViewBase::PlayCooldownTask() {
  playActionCooldown_ = true;
  const Engine::Ref<MenuItemViewBase> self(this);
  co_await Engine::WaitFrames(PLAY_COOLDOWN_FRAMES);
  if (MenuItemViewBase* item = self.Get()) item->playActionCooldown_ = false;
}

ErrorCallbackDel MenuItemViewBase::ErrorCallback() {
  return ForThisBinding([](MenuItemViewBase* item, int errorId, const std::string& userMsg, const std::string& techMsg,
                           const std::string& stackTrace) { item->OutputError(errorId, userMsg, techMsg, stackTrace); });
}

bool MenuItemViewBase::systemShowDelete() {
  const DataContainer& data = DataContainer::instance();
  return data.hubSetting && data.hubSetting->showDelete && !data.exhibitionMode();
}

// The technical text goes to the log and the error report for each id; the user message is queued
// only for ids in showErrorCol, here 1. Without a scene the id reads 0.
void MenuItemViewBase::OutputError(int errorId, const std::string& userMsg, const std::string& techMsg,
                                   const std::string& stackTrace) {
  const std::string message =
      Engine::Format("MenuMediaItem scene id={0}\r\nMsg={1}", sceneObj_ ? sceneObj_->id : 0, techMsg);
  Engine::Debug::LogError(message);
  APICommunicationService::ReportError(errorId, userMsg, message, stackTrace);
  if (showErrorCol.contains(errorId)) DataContainer::instance().AddUserMessage(userMsg);
}

}  // namespace Orvanta
