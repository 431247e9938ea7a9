#pragma once
// The scene catalogue of the active project: for every scene id the current version (the one that
// is played and whose files stay on the device) and at most one pending version (a newer one from
// the server that still needs files or linked scenes), the project's media sources, the start scene
// with a pending change of it, and the all-scenes pseudo scene (id -1) that links every scene.
//
// The rules here decide how a new scene collection is merged, when a pending version takes over,
// and which scenes and files a deletion spares. Storage, downloads and file presence are left to
// the concrete catalogues (SceneDataManager on disk, SceneDataManagerTest in memory). Create them
// through their CreateInstance, which runs InitManager once the object is complete.
//
// Sets of MediaSourceUrlStruct returned here come from the url-set pool; give them back with
// MediaSourceUrlStruct::RecycleHashSet when done.
#include <tsl/ordered_map.h>
#include <tsl/ordered_set.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "content/MediaSourceData.hpp"
#include "content/MediaSourceDataCollection.hpp"
#include "content/MediaSourceUrlStruct.hpp"
#include "content/SceneDataModel.hpp"
#include "content/SceneListData.hpp"
#include "content/ErrorCallbackDel.hpp"

namespace Engine {
class Component;
}

namespace Orvanta {

struct ConvertedRootDataModel;

using SceneDataPtr = std::shared_ptr<SceneDataModel>;
// Scene versions by scene id, in the order they were added.
using SceneDataDict = tsl::ordered_map<int, SceneDataPtr>;
using SceneIdSet = tsl::ordered_set<int>;

class SceneDataManagerBase {
 public:
  using SuccessCallback = std::function<void()>;

  static constexpr int AllScenesId = -1;

  virtual ~SceneDataManagerBase() = default;
  SceneDataManagerBase(const SceneDataManagerBase&) = delete;
  SceneDataManagerBase& operator=(const SceneDataManagerBase&) = delete;

  // ---- Start-up, clearing and the operations of the concrete catalogues --------------------------

  // Loads the scene list, the media sources and every stored scene version.
  virtual void InitManager();
  // Drops both save records and empties the scene and media maps; afterwards only adding media
  // sources is meaningful.
  virtual void ClearData();

  // The scene's main medium has a URL and every file of the scene and its linked scenes is present.
  virtual bool IsScenePlayable(const SceneDataModel& sceneData, bool trySearchNewScene) = 0;
  // A download of the scene runs; with indirect also when a running download's scene links to it.
  virtual bool IsSceneDownloading(int sceneId, bool indirect) = 0;
  virtual bool AreAllScenesPlayable(bool trySearchNewScene) = 0;
  // Fills the scene's total and not yet downloaded size (MB).
  virtual void RetrieveFullFileSize(Engine::Component* context, const SceneDataPtr& sceneData,
                                    SuccessCallback successCallback, ErrorCallbackDel failCallback) = 0;
  // Downloads everything the scene needs; on success DownloadScene_CompleteSuccess runs.
  virtual void DownloadScene(int sceneId, SuccessCallback successCallback, ErrorCallbackDel failCallback) = 0;
  virtual int DownloadScene_GetProgress(int sceneId) = 0;  // 0..100
  virtual void CancelDownloadScene(int sceneId) = 0;
  virtual void SaveSceneListData() = 0;
  virtual std::shared_ptr<SceneListData> LoadSceneListData() = 0;  // null when there is none
  virtual void SaveMediaSourceData() = 0;
  virtual std::shared_ptr<MediaSourceDataCollection> LoadMediaSourceData() = 0;  // null when there is none
  virtual void SaveSceneData(const SceneDataModel& sdm) = 0;
  // Fills both scene maps from storage.
  virtual void LoadAllSceneData() = 0;
  virtual void DeleteSceneData(const SceneDataModel& sdm) = 0;
  // Deletes the cached files of the keys and drops them from the cache index.
  virtual void DeleteResource(const std::vector<MediaSourceUrlStruct>& resourceKeys) = 0;
  // Local path of the cached main file of a media source at a quality, or "".
  virtual std::string GetMediaSourceMainFilePath(int sourceId, MediaQualityType requireQuality, bool withPrefix) = 0;

  // ---- Queries -----------------------------------------------------------------------------------

  const std::string& hubName() const { return hubName_; }
  // 0 until the project received a start scene.
  int startSceneId() const;
  const SceneDataDict& sceneDataDict() const { return sceneDataDict_; }
  const SceneDataDict& newSceneDataDict() const { return newSceneDataDict_; }
  // Null until the first merge of the process.
  const SceneDataPtr& sceneModelAllScene() const { return sceneModelAllScene_; }
  const MediaSourceDict& mediaSourceDict() const { return mediaSources_->dataDict; }
  const std::shared_ptr<SceneListData>& sceneListSaveData() const { return sceneListSaveData_; }
  const std::shared_ptr<MediaSourceDataCollection>& mediaSourceListSaveData() const { return mediaSourceListSaveData_; }

  // Whether the pending (newVersion) or current map holds the id.
  bool SceneExist(int sceneId, bool newVersion) const;
  // A negative id gives the pseudo scene; otherwise the asked version or null, without fallback.
  SceneDataPtr GetSceneData(int sceneId, bool newVersion) const;
  // Per id the pending version (when asked and present), else the current one; ids with neither
  // are skipped.
  std::vector<SceneDataPtr> GetSceneDatas(const std::vector<int>& sceneIdArray, bool tryNewVersion) const;
  // With tryNewVersion the first of: pending and current version of the pending start scene, then
  // pending and current version of the start scene. Otherwise the current start scene.
  SceneDataPtr GetStartSceneData(bool tryNewVersion) const;
  const MediaSourceData* GetMediaSource(int sourceId) const;
  // The file of the media source to show at the quality (or its fallback); Empty when unknown.
  MediaSourceUrlStruct GetMediaSourceMainUrl(int sourceId, MediaQualityType customQuality) const;
  // The files of one media source at the listed qualities; empty for an unknown id.
  MediaSourceUrlSet GetMediaSourceUrlSet(int sourceId, const std::vector<MediaQualityType>& qualityTypes) const;
  // The files of a scene's required media (media id -> qualities).
  MediaSourceUrlSet GetMediaSourceUrlSet(const SceneDataModel::RequiredResources& sourceDict) const;
  // Every file a scene and the scenes it links to need, each id looked up in the catalogue (its
  // pending version when asked and present). Empty for no scene.
  MediaSourceUrlSet GetMediaSourceUrlSet(const SceneDataModel* sceneData, bool trySearchNewScene) const;
  MediaSourceUrlSet GetAllMediaSourceUrlSet(bool trySearchNewScene) const;
  // A newer version waits for its download.
  bool HasSceneUpdate(int sceneId) const { return SceneExist(sceneId, true); }
  // The new version needs a file or a linked scene (other than the old one itself) the old lacks.
  bool SceneRequireNewDownload(const SceneDataModel& oldModel, const SceneDataModel& newModel) const;

  // ---- Changes (each saves what it changes) ------------------------------------------------------

  // Merges the scenes of a root document. Every argument but the start scene id may be null.
  void SetNewSceneCollectionData(const std::vector<SceneDataModel>* newSceneDataCollection, int newStartSceneId,
                                 const MediaSourceDict* newSourceDataCollection,
                                 const std::vector<int>* deleteSourceDataCollection);
  // The same with the parts of one root-document conversion.
  void SetNewSceneCollectionData(const ConvertedRootDataModel& converted);
  // Promotes the pending versions that need nothing new or whose files are all present, and every
  // scene new to the device; then applies a pending start scene.
  void ApplyNewSceneData_ProcessNewScene();
  // Makes the pending versions of the ids current; the old versions' files that nothing needs go.
  void ApplyNewDictToCurrent(const std::vector<int>& sceneIdArray);
  // Writes the ids of both maps into the scene list record (does not save).
  void ApplySceneListData();
  // Takes over the pending start scene once its current version is playable (does not save).
  void ApplyStartScene();
  // Called when every file of a scene download arrived; usedModel is the version downloaded.
  void DownloadScene_CompleteSuccess(const SceneDataPtr& usedModel);
  // Deletes a scene's files (and, with eraseTrace, its versions) unless something protects them.
  void DeleteScene(int removeSceneId, bool eraseTrace);
  // Deletes the given files except those of downloaded scenes; removes the spared ones from the set.
  void SafeDeleteResources(MediaSourceUrlSet& deleteResources);
  // Deletes the cached files of every quality of the media sources; spares nothing, keeps the records.
  void DeleteResources(const std::vector<int>& resourceIds);
  // Stores the sources under their ids (id 0 is skipped). Does not save.
  void AddMediaSourceData(const MediaSourceDict& newSources);
  void AddMediaSourceData(const MediaSourceData& newSource);
  // Resets the watch count of every current version and saves each.
  void ClearAllSceneWatchCount();

 protected:
  explicit SceneDataManagerBase(std::string hubName);

  // Deletes several scenes as one pass (one protection check, one list save); the merge and the
  // start-up repair delete this way.
  void DeleteScenes(const std::vector<int>& removeSceneIds, bool eraseTrace);
  // The pending version when asked and present, else the current one (the pseudo scene for -1).
  SceneDataPtr PendingOrCurrent(int sceneId, bool tryNewVersion) const;

  SceneDataDict sceneDataDict_;     // current versions (current = true)
  SceneDataDict newSceneDataDict_;  // pending versions (current = false)

 private:
  // Adds the files of the media source at the qualities to the set (none for an unknown id).
  template <class Qualities>
  void AddSourceFiles(int sourceId, const Qualities& qualities, MediaSourceUrlSet& into) const;
  // The scene's own required files (through its required media, not its links).
  MediaSourceUrlSet OwnFiles(const SceneDataModel& model) const;
  void AddOwnFiles(const SceneDataModel& model, MediaSourceUrlSet& into) const;
  // Scenes whose files no deletion may take: the downloaded ones (and, when asked, those being
  // downloaded), each with the scenes it links to. `except` are left out of the check.
  SceneIdSet ProtectedScenes(bool includeDownloading, const std::unordered_set<int>& except,
                             SceneIdSet* downloading = nullptr);
  // The files of the current versions of the scenes (and of the pending versions of `pendingToo`).
  MediaSourceUrlSet ProtectedFiles(const SceneIdSet& scenes, const SceneIdSet& pendingToo) const;
  // The keys of every stored quality of the known media ids (unknown ids are noted and warned).
  MediaSourceUrlSet AllSourceKeys(const std::vector<int>& sourceIds) const;
  void DeleteResourceSet(const MediaSourceUrlSet& keys);
  // First miss of a media id: remember it and warn inside the development editor.
  void NoteMissingSource(int sourceId, const char* warningFormat) const;
  static void RemoveIds(SceneDataDict& dict, const std::unordered_set<int>& ids);

  std::string hubName_;
  SceneDataPtr sceneModelAllScene_;
  // Holds mediaSourceDict; the same object as mediaSourceListSaveData_ until ClearData drops the record.
  std::shared_ptr<MediaSourceDataCollection> mediaSources_ = std::make_shared<MediaSourceDataCollection>();
  mutable std::unordered_set<int> mediaSourceNotExistIdSet_;
  std::shared_ptr<SceneListData> sceneListSaveData_;
  std::shared_ptr<MediaSourceDataCollection> mediaSourceListSaveData_;
};

}  // namespace Orvanta
