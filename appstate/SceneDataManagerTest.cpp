/*
 * Plays a scene catalogue in memory by keeping a set of the files counted as downloaded and
 * answering every playability question from it. DownloadScene picks a version of the scene and
 * either finishes at once or enters it in three maps keyed by scene id, which one shared task
 * works off frame by frame. Both ways meet in FinishDownload, which adds the files to the set
 * before the base class completes the download. DeleteResource takes files out again, so a scene
 * can stop being playable.
 */
#include "appstate/SceneDataManagerTest.hpp"

#include <algorithm>
#include <utility>

#include "appstate/SceneCatalogUrlSets.hpp"
#include "engine/Log.hpp"
#include "foundation/util/MethodExtend.hpp"

namespace Orvanta {

namespace {

using Engine::Debug;
using ZemkoLib::MethodExtend;

constexpr float ProgressPerFrame = 0.1f;

template <class Map>
std::vector<int> Keys(const Map& map) {
  std::vector<int> keys;
  keys.reserve(map.size());
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

}  // namespace

std::shared_ptr<SceneDataManagerTest> SceneDataManagerTest::CreateInstance(const std::string& hubName) {
  // The constructor is private, so make_shared cannot be used. self_ is set before InitManager
  // because the download task gets its weak pointer from it.
  std::shared_ptr<SceneDataManagerTest> manager(new SceneDataManagerTest(hubName));
  manager->self_ = manager;
  manager->InitManager();
  return manager;
}

SceneDataManagerTest::~SceneDataManagerTest() { simulation_.Stop(); }

void SceneDataManagerTest::SetHostComponent(Engine::Component* host) { host_ = host; }

// The base loads first, through the overrides below, and then the simulated downloads are reset. A
// task still running is not stopped here; it finds no progress entry at its next frame and ends.
void SceneDataManagerTest::InitManager() {
  SceneDataManagerBase::InitManager();
  sceneDownloadedList_.clear();
  mediaSourceDownloadedList_.clear();
  sceneDownloadingList_.clear();
  sceneDownloadingDict_.clear();
  sceneDownloadCallbackDict_.clear();
}

std::vector<int> SceneDataManagerTest::GetSceneDataIdList() const { return Keys(sceneDataDict()); }

std::vector<int> SceneDataManagerTest::GetNewSceneDataIdList() const { return Keys(newSceneDataDict()); }

std::vector<MediaSourceUrlStruct> SceneDataManagerTest::GetDownloadedMediaSourceUrlStructList() const {
  return {mediaSourceDownloadedList_.begin(), mediaSourceDownloadedList_.end()};
}

int SceneDataManagerTest::GetStartSceneId() const { return startSceneId(); }

// The list record is null once ClearData has dropped it, and 0 then stands for no pending start
// scene.
int SceneDataManagerTest::GetNewStartSceneId() const {
  return sceneListSaveData() ? sceneListSaveData()->newStartScene : 0;
}

std::string SceneDataManagerTest::ToString() const {
  return Engine::Format(
      "sceneDataList= {0}\r\n newSceneDataList= {1}\r\n startScene= {2} newStartScene= {3}\r\n "
      "mediaSourceDownloadedList=\r\n {4}",
      MethodExtend::EnumerableToString(GetSceneDataIdList(), false),
      MethodExtend::EnumerableToString(GetNewSceneDataIdList(), false), GetStartSceneId(), GetNewStartSceneId(),
      MethodExtend::EnumerableToString(mediaSourceDownloadedList_, true));
}

// An empty set gives true, so a scene that needs no files counts as playable. With files A and B
// needed and only A downloaded the result is false.
bool SceneDataManagerTest::AllDownloaded(MediaSourceUrlSet&& files) const {
  PooledUrlSet pooled(std::move(files));
  return std::all_of(pooled->begin(), pooled->end(),
                     [this](const MediaSourceUrlStruct& key) { return mediaSourceDownloadedList_.contains(key); });
}

bool SceneDataManagerTest::IsScenePlayable(const SceneDataModel& sceneData, bool trySearchNewScene) {
  return AllDownloaded(GetMediaSourceUrlSet(&sceneData, trySearchNewScene));
}

bool SceneDataManagerTest::AreAllScenesPlayable(bool trySearchNewScene) {
  return AllDownloaded(GetAllMediaSourceUrlSet(trySearchNewScene));
}

bool SceneDataManagerTest::IsSceneDownloading(int sceneId, bool) { return sceneDownloadingList_.contains(sceneId); }

// Leaves the sizes in the model untouched and reports success before returning.
void SceneDataManagerTest::RetrieveFullFileSize(Engine::Component*, const SceneDataPtr&,
                                                SuccessCallback successCallback, ErrorCallbackDel) {
  if (successCallback) successCallback();
}

// The pending version is preferred to the current one. An unknown id is only logged, and neither
// callback runs.
void SceneDataManagerTest::DownloadScene(int sceneId, SuccessCallback successCallback, ErrorCallbackDel) {
  Debug::LogFormat("SceneDataManagerTest.DownloadScene(): download scene. id={0}", sceneId);
  const SceneDataPtr model = PendingOrCurrent(sceneId, true);
  if (!model) {
    Debug::LogErrorFormat("SceneDataManagerTest.DownloadScene(): scene not found. id={0}", sceneId);
    return;
  }
  Engine::Component* host = host_.Get();
  if (!host) {
    FinishDownload(sceneId, model, successCallback);
    return;
  }
  // A repeated request keeps its progress: a download at 40 goes on from 40, while the model and
  // callback are replaced and the earlier callback is never called.
  if (!sceneDownloadingList_.contains(sceneId)) sceneDownloadingList_.emplace(sceneId, 0.f);
  sceneDownloadingDict_.insert_or_assign(sceneId, model);
  sceneDownloadCallbackDict_.insert_or_assign(sceneId, std::move(successCallback));
  // One task serves all downloads, so it is started only when none is running.
  if (!simulation_.IsRunning()) simulation_ = host->StartTask(SimulateDownloads(self_));
}

void SceneDataManagerTest::FinishDownload(int sceneId, const SceneDataPtr& model,
                                          const SuccessCallback& successCallback) {
  PooledUrlSet files(GetMediaSourceUrlSet(model.get(), true));
  // The files must be counted before the completion below, so that a playability check made during
  // it already finds them. The caller's callback comes last and sees the finished state.
  mediaSourceDownloadedList_.insert(files->begin(), files->end());
  DownloadScene_CompleteSuccess(model);
  sceneDownloadedList_.insert(sceneId);
  if (successCallback) successCallback();
}

Engine::Task SceneDataManagerTest::SimulateDownloads(std::weak_ptr<SceneDataManagerTest> self) {
  while (true) {
    co_await Engine::NextFrame();
    // The strong reference is taken anew after each wait and released before the next one, so a
    // suspended task does not keep the catalogue alive.
    const auto manager = self.lock();
    if (!manager || manager->sceneDownloadingList_.empty()) co_return;
    // Finished ids are collected first, because erasing from the map during the walk would
    // invalidate the iterator.
    std::vector<int> done;
    for (auto it = manager->sceneDownloadingList_.begin(); it != manager->sceneDownloadingList_.end(); ++it) {
      if (it->second >= 100.f) {
        done.push_back(it->first);
      } else {
        // The pair behind an ordered_map iterator is read-only, hence value(). Since the test for
        // 100 comes before the step, a download completes in the frame after it reached 100.
        it.value() += ProgressPerFrame;
      }
    }
    // Completions may start new downloads, so they run after the maps no longer hold them.
    for (const int sceneId : done) {
      // Model and callback are moved out because the erasures below destroy their map entries.
      SceneDataPtr model = std::move(manager->sceneDownloadingDict_[sceneId]);
      SuccessCallback callback = std::move(manager->sceneDownloadCallbackDict_[sceneId]);
      manager->sceneDownloadingList_.erase(sceneId);
      manager->sceneDownloadingDict_.erase(sceneId);
      manager->sceneDownloadCallbackDict_.erase(sceneId);
      manager->FinishDownload(sceneId, model, callback);
    }
    // If a completion started another download, the list is not empty and this same task carries
    // on with it.
    if (manager->sceneDownloadingList_.empty()) co_return;
  }
}

// Without a host every id reports 100, even an unknown one. With a host, an id that is not
// downloading gives 0, also after it finished, and fractions are cut off: 57.9 gives 57.
int SceneDataManagerTest::DownloadScene_GetProgress(int sceneId) {
  if (!host_) return 100;
  const auto it = sceneDownloadingList_.find(sceneId);
  return it == sceneDownloadingList_.end() ? 0 : static_cast<int>(it->second);
}

// The task walks only the progress list, so removing this entry is enough to halt the download. No
// callback is called.
void SceneDataManagerTest::CancelDownloadScene(int sceneId) { sceneDownloadingList_.erase(sceneId); }

void SceneDataManagerTest::SaveSceneListData() {
  const auto& list = sceneListSaveData();
  if (!list) return;
  Debug::LogFormat(
      "SceneDataManagerTest.SaveSceneListData(): scene list data saved. \r\n startScene={0}, newStartScene={1} \r\n "
      "sceneList={2} \r\n newSceneList={3}",
      list->startScene, list->newStartScene, MethodExtend::EnumerableToString(list->sceneList, false),
      MethodExtend::EnumerableToString(list->newSceneList, false));
}

std::shared_ptr<SceneListData> SceneDataManagerTest::LoadSceneListData() { return std::make_shared<SceneListData>(); }

std::shared_ptr<MediaSourceDataCollection> SceneDataManagerTest::LoadMediaSourceData() {
  return std::make_shared<MediaSourceDataCollection>();
}

void SceneDataManagerTest::SaveSceneData(const SceneDataModel& sdm) {
  Debug::LogFormat("SceneDataManagerTest.SaveSceneData(): scene data saved. id={0}", sdm.id);
}

void SceneDataManagerTest::DeleteResource(const std::vector<MediaSourceUrlStruct>& resourceKeys) {
  PooledUrlSet deleted;
  deleted->insert(resourceKeys.begin(), resourceKeys.end());
  EraseKeys(mediaSourceDownloadedList_, *deleted);
}

}  // namespace Orvanta
