#pragma once
// The scene catalogue of a prepared project, kept in the project's data root (the installed cache
// processor's): "SceneList.json", "MediaSourceList.json" and one "SceneData/Scene_{id}_{current}.json"
// per scene version. Files are present when the cache index holds them; scene downloads fetch every
// file a scene and its linked scenes need into the project cache.
//
// A scene download is a task on the application object: it checks the free storage and the
// scene's size before any file download starts, then polls one file download per frame, with 0.1 s
// of real time between passes, and reports the size-weighted progress. While it runs it holds the
// screen-sleep key "SceneDataManager_<id>".
#include <tsl/ordered_map.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appstate/SceneDataManagerBase.hpp"
#include "engine/Task.hpp"

namespace ZemkoLib {
class FileDownloader;
}

namespace Orvanta {

// One running scene download.
class SceneDownloadSession {
 public:
  using SuccessCallback = SceneDataManagerBase::SuccessCallback;

  SceneDownloadSession(SuccessCallback successCallback, ErrorCallbackDel failCallback)
      : successCallback(std::move(successCallback)), failCallback(std::move(failCallback)) {}
  void ResetCallbacks(SuccessCallback newSuccessCallback, ErrorCallbackDel newFailCallback) {
    successCallback = std::move(newSuccessCallback);
    failCallback = std::move(newFailCallback);
  }

  Engine::TaskHandle downloadCoroutine;
  bool isNewScene = false;  // the pending version is downloaded
  // Every file the download needs; none until the task's second step.
  std::optional<MediaSourceUrlSet> keyInDownloading;
  int currentProgress = 0;  // 0..100, once per polling pass
  SuccessCallback successCallback;
  ErrorCallbackDel failCallback;
  std::vector<std::shared_ptr<ZemkoLib::FileDownloader>> downloaderList;
  std::vector<float> weightList;  // share of each downloader in the progress
};

class SceneDataManager : public SceneDataManagerBase {
 public:
  static constexpr float StorageReserveMB = 1.f;
  static constexpr float StorageSafetyFactor = 1.1f;
  static constexpr float PassPauseSeconds = 0.1f;

  // A catalogue for the project, loaded from the installed cache processor's data root.
  static std::shared_ptr<SceneDataManager> CreateInstance(const std::string& hubName);
  ~SceneDataManager() override;

  // The screen-sleep key a download of the scene holds.
  static std::string SleepKey(int sceneId);
  const tsl::ordered_map<int, std::shared_ptr<SceneDownloadSession>>& sceneDownloadSessionDict() const {
    return sceneDownloadSessionDict_;
  }

  void ClearData() override;
  bool IsScenePlayable(const SceneDataModel& sceneData, bool trySearchNewScene) override;
  bool IsSceneDownloading(int sceneId, bool indirect) override;
  bool AreAllScenesPlayable(bool trySearchNewScene) override;
  // Sizes come from the records (the root document's byte counts); no request is made.
  void RetrieveFullFileSize(Engine::Component* context, const SceneDataPtr& sceneData, SuccessCallback successCallback,
                            ErrorCallbackDel failCallback) override;
  void DownloadScene(int sceneId, SuccessCallback successCallback, ErrorCallbackDel failCallback) override;
  int DownloadScene_GetProgress(int sceneId) override;
  // Stops the download; file downloads that another running scene download shares go on.
  void CancelDownloadScene(int sceneId) override;
  void SaveSceneListData() override;
  std::shared_ptr<SceneListData> LoadSceneListData() override;
  void SaveMediaSourceData() override;
  std::shared_ptr<MediaSourceDataCollection> LoadMediaSourceData() override;
  void SaveSceneData(const SceneDataModel& sdm) override;
  // Loads every listed scene version and repairs what an interrupted run left behind: versions
  // whose files are missing leave the lists, downloaded scenes missing files lose their flag.
  void LoadAllSceneData() override;
  void DeleteSceneData(const SceneDataModel& sdm) override;
  void DeleteResource(const std::vector<MediaSourceUrlStruct>& resourceKeys) override;
  std::string GetMediaSourceMainFilePath(int sourceId, MediaQualityType requireQuality, bool withPrefix) override;

  // Starts (or joins) the file download of one key into the project cache.
  std::shared_ptr<ZemkoLib::FileDownloader> DownloadResource(const MediaSourceUrlStruct& resourceKey,
                                                             const std::string& fileName);

 private:
  explicit SceneDataManager(std::string hubName) : SceneDataManagerBase(std::move(hubName)) {}

  void RetrieveFullFileSize_Sync(const SceneDataPtr& sceneData, const SuccessCallback& successCallback,
                                 const ErrorCallbackDel& failCallback);
  static Engine::Task DownloadScene_Coroutine(std::weak_ptr<SceneDataManager> weak,
                                              std::shared_ptr<SceneDownloadSession> session, SceneDataPtr model,
                                              MediaSourceUrlSet fileSet);
  // Refuses the download (error 1 or 202, through the fail callback) unless storage and size allow it.
  bool CheckDownloadAllowed(const SceneDataModel& model, SceneDownloadSession& session) const;
  void StartFileDownloads(const SceneDataModel& model, SceneDownloadSession& session);
  // The session's task stops and its sleep key is released; no callback is called.
  static void StopSession(int sceneId, SceneDownloadSession& session);

  std::weak_ptr<SceneDataManager> self_;
  tsl::ordered_map<int, std::shared_ptr<SceneDownloadSession>> sceneDownloadSessionDict_;
};

}  // namespace Orvanta
