#pragma once
// An in-memory scene catalogue for developer tools and tests: nothing is stored, files count as
// present once a simulated download brought them, and downloads never fail.
//
// Without a host component a download completes at once; with one, a task on the host advances
// every running download by 0.1 a frame and completes it at 100 (about 1000 frames).
#include <tsl/ordered_map.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "appstate/SceneDataManagerBase.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"

namespace Orvanta {

class SceneDataManagerTest : public SceneDataManagerBase {
 public:
  static std::shared_ptr<SceneDataManagerTest> CreateInstance(const std::string& hubName);
  ~SceneDataManagerTest() override;

  // The component whose task simulates downloads; null: downloads finish at once.
  void SetHostComponent(Engine::Component* host);

  std::vector<int> GetSceneDataIdList() const;
  std::vector<int> GetNewSceneDataIdList() const;
  std::vector<MediaSourceUrlStruct> GetDownloadedMediaSourceUrlStructList() const;
  int GetStartSceneId() const;
  int GetNewStartSceneId() const;
  const std::unordered_set<int>& sceneDownloadedList() const { return sceneDownloadedList_; }
  std::string ToString() const;

  void InitManager() override;
  bool IsScenePlayable(const SceneDataModel& sceneData, bool trySearchNewScene) override;
  bool IsSceneDownloading(int sceneId, bool indirect) override;
  bool AreAllScenesPlayable(bool trySearchNewScene) override;
  void RetrieveFullFileSize(Engine::Component* context, const SceneDataPtr& sceneData, SuccessCallback successCallback,
                            ErrorCallbackDel failCallback) override;
  void DownloadScene(int sceneId, SuccessCallback successCallback, ErrorCallbackDel failCallback) override;
  int DownloadScene_GetProgress(int sceneId) override;
  void CancelDownloadScene(int sceneId) override;
  void SaveSceneListData() override;
  std::shared_ptr<SceneListData> LoadSceneListData() override;
  void SaveMediaSourceData() override {}
  std::shared_ptr<MediaSourceDataCollection> LoadMediaSourceData() override;
  void SaveSceneData(const SceneDataModel& sdm) override;
  void LoadAllSceneData() override {}
  void DeleteSceneData(const SceneDataModel&) override {}
  void DeleteResource(const std::vector<MediaSourceUrlStruct>& resourceKeys) override;
  std::string GetMediaSourceMainFilePath(int, MediaQualityType, bool) override { return {}; }

 private:
  explicit SceneDataManagerTest(std::string hubName) : SceneDataManagerBase(std::move(hubName)) {}

  // Counts the model's files (pending versions included) and the scene as downloaded, completes
  // the download and tells the caller.
  // Whether every key is counted as downloaded; gives the set back to the pool.
  bool AllDownloaded(MediaSourceUrlSet&& files) const;
  void FinishDownload(int sceneId, const SceneDataPtr& model, const SuccessCallback& successCallback);
  static Engine::Task SimulateDownloads(std::weak_ptr<SceneDataManagerTest> self);

  std::weak_ptr<SceneDataManagerTest> self_;
  std::unordered_set<int> sceneDownloadedList_;
  MediaSourceUrlSet mediaSourceDownloadedList_;
  Engine::Ref<Engine::Component> host_;
  Engine::TaskHandle simulation_;
  tsl::ordered_map<int, float> sceneDownloadingList_;  // scene id -> progress 0..100
  tsl::ordered_map<int, SceneDataPtr> sceneDownloadingDict_;
  tsl::ordered_map<int, SuccessCallback> sceneDownloadCallbackDict_;
};

}  // namespace Orvanta
