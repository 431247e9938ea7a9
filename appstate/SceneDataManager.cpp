/*
 * Keeps scene records and their media files on the device: it loads, saves and deletes them, tells
 * which scenes are fully cached, adds up file sizes and downloads whole scenes. A download is a
 * session in sceneDownloadSessionDict_, keyed by scene id, together with a coroutine that starts
 * the file downloads and follows them. The entry stands for a running download and is removed when
 * the coroutine ends, on cancelling and on clearing. The full size of a scene must be known before
 * DownloadScene, as RetrieveFullFileSize sets it, or the download is refused.
 */
#include "appstate/SceneDataManager.hpp"

#include <cstdint>
#include <utility>

#include "content/ProjectDataRoot.hpp"
#include "appstate/AppManager.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/SceneCatalogUrlSets.hpp"
#include "engine/Log.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/CacheManager.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/net/UrlSizeManager.hpp"
#include "foundation/util/MethodExtend.hpp"

namespace Orvanta {

namespace {

using Engine::Debug;
using ZemkoLib::CacheManager;
using ZemkoLib::FileDownloader;
using ZemkoLib::LocalizeReader;
using ZemkoLib::UrlSizeManager;

// The URLs of the files, one per line.
std::string UrlLines(const MediaSourceUrlSet& files) {
  // Used for log and error texts only; the keys are reduced to their URLs.
  std::vector<std::string> urls;
  urls.reserve(files.size());
  for (const auto& key : files) urls.push_back(key.url);
  return ZemkoLib::MethodExtend::EnumerableToString(urls, true);
}

// Whether every file is in the cache; gives the set back to the pool.
bool AllFilesPresent(MediaSourceUrlSet&& files) {
  // Takes over the set, so the pool gets it back however the function is left. The caller must not
  // use it afterwards.
  PooledUrlSet pooled(std::move(files));
  return FileDownloader::AreFilesDownloaded(*pooled);
}

bool IsFileDownloaded(const MediaSourceUrlStruct& key) {
  return FileDownloader::AreFilesDownloaded(std::vector<ZemkoLib::CacheKey>{key});
}

// The user message is looked up by its key in the localized texts, while techMessage is passed on
// as it is. Callers may have no callback, which is not an error.
void Fail(const ErrorCallbackDel& failCallback, int errorCode, const char* userMessageKey,
          const std::string& techMessage) {
  if (failCallback) failCallback(errorCode, LocalizeReader::GetString(userMessageKey), techMessage, std::string());
}

}  // namespace

std::shared_ptr<SceneDataManager> SceneDataManager::CreateInstance(const std::string& hubName) {
  // Scene, list and media files live in the data root of the installed cache processor
  // (ProjectDataRoot follows it).
  std::shared_ptr<SceneDataManager> manager(new SceneDataManager(hubName));
  // Set before InitManager, since a download passes self_ to its coroutine. With an empty self_
  // the coroutine could not reach the manager and would end without downloading.
  manager->self_ = manager;
  manager->InitManager();  // the session table exists already: start-up may ask about downloads
  return manager;
}

SceneDataManager::~SceneDataManager() {
  // A stopped coroutine does not get to its own last lines, so the sleep block it set has to be
  // released from outside.
  for (const auto& [sceneId, session] : sceneDownloadSessionDict_) StopSession(sceneId, *session);
}

// One key per scene, for instance SceneDataManager_12, so that a download that ends does not lift
// the sleep block of another.
std::string SceneDataManager::SleepKey(int sceneId) { return "SceneDataManager_" + std::to_string(sceneId); }

// Stops the coroutine that follows the files but not the file downloads themselves;
// CancelDownloadScene does that as well. Neither callback is called.
void SceneDataManager::StopSession(int sceneId, SceneDownloadSession& session) {
  session.downloadCoroutine.Stop();
  session.downloadCoroutine = {};
  AppManager::SetPreventSleep(false, SleepKey(sceneId));
}

void SceneDataManager::ClearData() {
  SceneDataManagerBase::ClearData();
  // The callbacks are dropped too, so that nobody is called for a download of the catalogue that
  // has been cleared. The table is emptied after the loop because the loop walks it.
  for (const auto& [sceneId, session] : sceneDownloadSessionDict_) {
    StopSession(sceneId, *session);
    session->ResetCallbacks(nullptr, nullptr);
  }
  sceneDownloadSessionDict_.clear();
}

// ---- File presence -------------------------------------------------------------------------------

bool SceneDataManager::IsScenePlayable(const SceneDataModel& sceneData, bool trySearchNewScene) {
  // The file set alone is not enough: a scene whose main medium has no valid raw-quality URL could
  // have all its other files cached and still have nothing to show.
  if (!GetMediaSourceMainUrl(sceneData.mediaSourceId, MediaQualityType::raw).IsUrlValid()) return false;
  return AllFilesPresent(GetMediaSourceUrlSet(&sceneData, trySearchNewScene));
}

bool SceneDataManager::AreAllScenesPlayable(bool trySearchNewScene) {
  return AllFilesPresent(GetAllMediaSourceUrlSet(trySearchNewScene));
}

// A scene also counts as downloading, if indirect is set, when a downloading scene links to it.
// With scene 5 downloading and linked to 7, asking for 7 gives true with indirect and false
// without.
bool SceneDataManager::IsSceneDownloading(int sceneId, bool indirect) {
  if (sceneDownloadSessionDict_.contains(sceneId)) return true;
  if (!indirect) return false;
  for (const auto& [downloadingId, session] : sceneDownloadSessionDict_) {
    const auto model = PendingOrCurrent(downloadingId, true);
    if (!model) {
      Debug::LogWarningFormat("SceneDataManager.IsSceneDownloading(): scene id not found! id={0}", sceneId);
      return false;
    }
    if (model->linkedScenes.contains(sceneId)) return true;
  }
  return false;
}

std::string SceneDataManager::GetMediaSourceMainFilePath(int sourceId, MediaQualityType requireQuality,
                                                         bool withPrefix) {
  return CacheManager::GetCachedFilePath(GetMediaSourceMainUrl(sourceId, requireQuality), withPrefix);
}

// ---- Sizes ---------------------------------------------------------------------------------------

void SceneDataManager::RetrieveFullFileSize(Engine::Component*, const SceneDataPtr& sceneData,
                                            SuccessCallback successCallback, ErrorCallbackDel failCallback) {
  // Works from the sizes held in the keys and waits for nothing, so whichever callback applies has
  // run by the time this returns.
  RetrieveFullFileSize_Sync(sceneData, successCallback, failCallback);
}

void SceneDataManager::RetrieveFullFileSize_Sync(const SceneDataPtr& sceneData, const SuccessCallback& successCallback,
                                                 const ErrorCallbackDel& failCallback) {
  // A null scene is ignored and neither callback is called.
  if (!sceneData) return;
  PooledUrlSet files(GetMediaSourceUrlSet(sceneData.get(), true));
  Debug::LogFormat(
      "SceneDataManager.RetrieveFullFileSize_Coroutine(), ready to retrieve the full size of these sources. "
      "sceneId={0} "
      "current={1}\r\n sourceIdSet={2}",
      sceneData->id, sceneData->current, UrlLines(*files));
  // Files of 3 MB and 5 MB with the second one missing give a full size of 8 and a
  // notDownloadedSize of 5. CheckDownloadAllowed and the progress weights build on these two
  // values.
  float total = 0;
  for (const auto& key : *files) total += UrlSizeManager::FileSizeLongToFloatMB(key.fileSize);
  sceneData->SetFullSize(total);

  if (total > 0) {
    // Added up in bytes as a 64-bit number and converted once, so large scenes neither overflow
    // nor gather rounding errors.
    std::int64_t missingBytes = 0;
    for (const auto& key : *files) {
      if (!IsFileDownloaded(key)) missingBytes += key.fileSize;
    }
    sceneData->notDownloadedSize = UrlSizeManager::FileSizeLongToFloatMB(missingBytes);
    if (successCallback) successCallback();
    // Saved after the callback, so changes the callback makes to this record are stored as well.
    SaveSceneData(*sceneData);
  } else {
    // A total of 0 means that no size is known, which is reported as a failure. The record is not
    // saved in that case.
    sceneData->notDownloadedSize = 0;
    Fail(failCallback, 202, "Error_Internet_General",
         "SceneDataManager.RetrieveFullFileSize() has error. Retrieve size failed. urlArray=\r\n" + UrlLines(*files));
  }
}

// ---- Downloads -----------------------------------------------------------------------------------

void SceneDataManager::DownloadScene(int sceneId, SuccessCallback successCallback, ErrorCallbackDel failCallback) {
  // If a newer version of the scene is listed, that one is downloaded instead of the current one.
  const bool newVersion = SceneExist(sceneId, true);
  SceneDataPtr model = GetSceneData(sceneId, newVersion);
  if (!model) {
    const std::string message = Engine::Format(
        "SceneDataManager.DownloadScene() scene not found! id={0} newer version exist={1}", sceneId, newVersion);
    Debug::LogError(message);
    Fail(failCallback, 112, "Error_General", message);
    return;
  }
  // Asking again for a scene that is downloading starts nothing new. The new callbacks replace the
  // earlier ones, so only the latest caller hears how it ends.
  if (const auto running = sceneDownloadSessionDict_.find(sceneId); running != sceneDownloadSessionDict_.end()) {
    running->second->ResetCallbacks(std::move(successCallback), std::move(failCallback));
    return;
  }
  // Shared between the table and the coroutine, so it stays valid for the coroutine even after the
  // entry has been erased.
  auto session = std::make_shared<SceneDownloadSession>(std::move(successCallback), std::move(failCallback));
  session->isNewScene = newVersion;
  MediaSourceUrlSet files = GetMediaSourceUrlSet(model.get(), true);
  // The coroutine is given self_ rather than this, so a running download does not keep the manager
  // alive.
  Engine::Task task = DownloadScene_Coroutine(self_, session, std::move(model), std::move(files));
  // The application object outlives scene loads; without one the task runs on its own.
  AppManager* app = AppManager::instance();
  session->downloadCoroutine = app ? app->StartTask(std::move(task)) : Engine::Tasks::Start(std::move(task));
  sceneDownloadSessionDict_.insert_or_assign(sceneId, std::move(session));
}

bool SceneDataManager::CheckDownloadAllowed(const SceneDataModel& model, SceneDownloadSession& session) const {
  const int freeMB = AppManager::GetAvailableStorageSpaceMB();
  // Counts only the missing files, adds a fixed reserve and scales the sum by the safety factor
  // before comparing it with the free space. Both sides are in MB.
  if ((model.notDownloadedSize + StorageReserveMB) * StorageSafetyFactor > static_cast<float>(freeMB)) {
    Fail(session.failCallback, 1, "Error_Storage_NotEnough", "DownloadScene_Coroutine() not enough storage space.");
    return false;
  }
  // Besides telling the caller, this protects StartFileDownloads, which divides by fullSize.
  if (model.fullSize <= 0) {
    Fail(session.failCallback, 202, "Error_Internet_FileDownload_Fail",
         "DownloadScene_Coroutine() total full file size is 0 or unretrievable, happened on file retrieving total file "
         "size. sceneid=" +
             std::to_string(model.id));
    return false;
  }
  return true;
}

void SceneDataManager::StartFileDownloads(const SceneDataModel& model, SceneDownloadSession& session) {
  for (const auto& key : *session.keyInDownloading) {
    // An invalid key gets neither a weight nor a downloader. Both lists must grow together because
    // the progress loop reads them with the same index.
    if (!key.IsUrlValid()) {
      Debug::LogErrorFormat("SceneDataManager.DownloadScene_Coroutine() current url is empty. sceneid={0} mediaid={1}",
                            model.id, key);
      continue;
    }
    // The share of this file in the scene. Files of 3 MB and 5 MB out of 8 weigh 0.375 and 0.625,
    // so a large file moves the progress more than a small one.
    session.weightList.push_back(UrlSizeManager::FileSizeLongToFloatMB(key.fileSize) / model.fullSize);
    session.downloaderList.push_back(DownloadResource(key, key.fileName));
  }
}

std::shared_ptr<FileDownloader> SceneDataManager::DownloadResource(const MediaSourceUrlStruct& resourceKey,
                                                                   const std::string& fileName) {
  return CacheManager::CacheContent(resourceKey, fileName, AppManager::instance());
}

// Runs one scene download from the checks to the final callback. The manager is reached through
// the weak pointer and locked only between waits, never across one, so it can be destroyed while
// the download is waiting. The parameters are values because the coroutine outlives the call.
Engine::Task SceneDataManager::DownloadScene_Coroutine(std::weak_ptr<SceneDataManager> weak,
                                                       std::shared_ptr<SceneDownloadSession> session,
                                                       SceneDataPtr model, MediaSourceUrlSet fileSet) {
  const int sceneId = model->id;
  const std::string sleepKey = SleepKey(sceneId);
  // Needs a matching release on every way out: the last line here for a normal end, StopSession or
  // CancelDownloadScene when the coroutine is stopped.
  AppManager::SetPreventSleep(true, sleepKey);
  PooledUrlSet files(std::move(fileSet));  // back to the pool when the task ends or is stopped
  Debug::LogFormat(
      "SceneDataManager.DownloadScene_Coroutine() start download media id={0} fullSize={1}\r\n files to be "
      "download=\r\n{2}",
      sceneId, model->fullSize, UrlLines(*files));
  // By waiting here, DownloadScene gets to put the session into the table before the work goes on.
  co_await Engine::NextFrame();

  // A copy for CancelDownloadScene, which has to know the keys while the pooled set belongs to
  // this coroutine. Until this line the session has no keys, and the cancel code tests for that.
  session->keyInDownloading = *files;
  if (model->fullSize == 0) {
    Debug::LogWarning(
        "SceneDataManager.DownloadScene_Coroutine() media source files size is not retrieved, will do this later.");
  }
  // Storage and size are checked before any file download starts: a refused download starts nothing.
  bool success = false;
  // success stays false when the manager is gone, which leads to the same quiet end as a refused
  // check.
  if (const auto self = weak.lock()) {
    success = self->CheckDownloadAllowed(*model, *session);
    if (success) self->StartFileDownloads(*model, *session);
  }

  if (!success) {
    // A refused download keeps its session for this pause, so the scene still counts as
    // downloading until the entry is removed below.
    co_await Engine::WaitRealSeconds(PassPauseSeconds);
  } else {
    co_await Engine::NextFrame();
    // Each failed file is reported once; the download ends when every file download has ended.
    std::vector<bool> failureReported(session->downloaderList.size(), false);
    while (true) {
      float progress = 0;
      // Stays true only if every file had finished when this pass looked at it, so one slow file
      // is enough for another pass.
      bool allFinished = true;
      for (std::size_t i = 0; i < session->downloaderList.size(); ++i) {
        const FileDownloader& downloader = *session->downloaderList[i];
        if (!downloader.finished()) allFinished = false;
        if (downloader.HasError()) {
          // One failed file is enough to rule out the success callback, but the other files go on
          // until they have ended.
          success = false;
          if (!failureReported[i]) {
            failureReported[i] = true;
            if (session->failCallback) {
              session->failCallback(203, LocalizeReader::GetString("Error_Internet_FileDownload_Fail"),
                                    "DownloadScene_Coroutine() url download failed, reason: " +
                                        downloader.errorMessage() + "\r\n url=" + downloader.url(),
                                    std::string());
            }
            co_await Engine::NextFrame();
          }
        }
        // With weights 0.375 and 0.625 and files at 100 and 40, the sum is 37.5 plus 25, and 62 is
        // stored once the fraction is cut off.
        progress += session->weightList[i] * static_cast<float>(downloader.progress());
        // Looks at one file per frame, so a pass over 50 files takes at least 50 frames and puts
        // little load on each.
        co_await Engine::NextFrame();
      }
      session->currentProgress = static_cast<int>(progress);
      co_await Engine::WaitRealSeconds(PassPauseSeconds);
      if (allFinished) {
        // Set directly because the weighted sum can end just below 100 through rounding and the
        // cut to an integer. The pause after it leaves time to show the value before the session
        // goes.
        session->currentProgress = 100;
        co_await Engine::WaitRealSeconds(PassPauseSeconds);
        break;
      }
    }
  }

  if (const auto self = weak.lock()) {
    // Completes the scene first, so that the success callback already finds it in its final state.
    if (success) self->DownloadScene_CompleteSuccess(model);
    // The session leaves before the caller hears of the success, so that a download the caller
    // starts from its callback is a new one.
    if (const auto it = self->sceneDownloadSessionDict_.find(sceneId);
        it != self->sceneDownloadSessionDict_.end() && it->second == session) {
      self->sceneDownloadSessionDict_.erase(it);
    }
  }
  if (success && session->successCallback) session->successCallback();
  co_await Engine::NextFrame();
  AppManager::SetPreventSleep(false, sleepKey);
}

int SceneDataManager::DownloadScene_GetProgress(int sceneId) {
  const auto it = sceneDownloadSessionDict_.find(sceneId);
  // 0 is returned both for a scene that has not started and for one that has ended and left the
  // table; use IsSceneDownloading to tell a running download at 0 apart.
  return it == sceneDownloadSessionDict_.end() ? 0 : it->second->currentProgress;
}

void SceneDataManager::CancelDownloadScene(int sceneId) {
  const auto it = sceneDownloadSessionDict_.find(sceneId);
  if (it == sceneDownloadSessionDict_.end()) return;
  // An own reference, because the session is still compared and read here and the table entry is
  // erased further down.
  const std::shared_ptr<SceneDownloadSession> session = it->second;
  // The coroutine is stopped first, so that it cannot report the cancelled files as failed. The
  // caller's callbacks are not called on a cancel.
  session->downloadCoroutine.Stop();
  session->downloadCoroutine = {};
  Debug::LogFormat("SceneDataManager.CancelDownloadScene(), Canceling scene download, sceneId={0}", sceneId);
  if (session->keyInDownloading) {
    // A file that another running session also needs goes on loading. If scenes 5 and 7 share an
    // image, cancelling 5 leaves the image and stops only the files that 7 does not list.
    for (const auto& key : *session->keyInDownloading) {
      bool shared = false;
      for (const auto& [otherId, other] : sceneDownloadSessionDict_) {
        shared = shared || (other != session && other->keyInDownloading && other->keyInDownloading->contains(key));
      }
      if (!shared) FileDownloader::CancelDownload(key);
    }
  }
  sceneDownloadSessionDict_.erase(sceneId);
  // The stopped coroutine does not reach its own release.
  AppManager::SetPreventSleep(false, SleepKey(sceneId));
}

// ---- Storage -------------------------------------------------------------------------------------

void SceneDataManager::SaveSceneListData() {
  // Without a loaded list there is nothing to store and the call does nothing; the same holds for
  // the media sources below.
  if (const auto& list = sceneListSaveData()) list->SaveData();
}

std::shared_ptr<SceneListData> SceneDataManager::LoadSceneListData() { return SceneListData::LoadData(false); }

void SceneDataManager::SaveMediaSourceData() {
  if (const auto& sources = mediaSourceListSaveData()) sources->SaveData();
}

std::shared_ptr<MediaSourceDataCollection> SceneDataManager::LoadMediaSourceData() {
  return MediaSourceDataCollection::LoadData(false);
}

void SceneDataManager::SaveSceneData(const SceneDataModel& sdm) {
  if (sdm.id < 0) return;  // the all-scenes scene exists only in memory
  sdm.SaveData();
}

void SceneDataManager::DeleteSceneData(const SceneDataModel& sdm) { sdm.DeleteData(); }

void SceneDataManager::DeleteResource(const std::vector<MediaSourceUrlStruct>& resourceKeys) {
  CacheManager::RemoveItems(resourceKeys);
}

void SceneDataManager::LoadAllSceneData() {
  // The scene list must have been loaded before this call, as it is used without a null test.
  const SceneListData& list = *sceneListSaveData();
  bool fileMissing = false;
  const auto load = [&fileMissing](const std::vector<int>& ids, bool current, SceneDataDict& into) {
    for (const int sceneId : ids) {
      // An id listed twice, or loaded already, keeps its first record.
      if (into.contains(sceneId)) continue;
      if (auto model = SceneDataModel::LoadData(std::make_shared<SceneDataModel>(sceneId, current), false)) {
        into.emplace(sceneId, std::move(model));
      } else {
        fileMissing = true;
      }
    }
  };
  // Current and newer records go into separate dictionaries, so the same id can be in both while
  // an update is pending.
  load(list.sceneList, true, sceneDataDict_);
  load(list.newSceneList, false, newSceneDataDict_);

  // The ids are gathered first and deleted after the loop, so that the dictionary is not changed
  // while it is being walked.
  std::vector<int> incomplete;
  for (const auto& [sceneId, model] : sceneDataDict_) {
    if (!model->userDownloaded) continue;
    // A scene marked as downloaded may lack files if it is the start scene or if streaming is
    // enabled. Any other one loses its mark and is deleted below.
    if (IsScenePlayable(*model, false) || sceneId == list.startScene || DataContainer::instance().enableStreaming()) {
      continue;
    }
    Debug::LogErrorFormat(
        "SceneDataManager.InitLoadSceneData() scene is downloaded but not all assets are download, they'll be deleted. "
        "scene id={0}",
        sceneId);
    model->userDownloaded = false;
    incomplete.push_back(sceneId);
  }
  DeleteScenes(incomplete, false);

  // Reached when a listed scene had no loadable record. The list is then applied again and stored,
  // after the deletions above.
  if (fileMissing) {
    ApplySceneListData();
    SaveSceneListData();
  }
}

}  // namespace Orvanta
