/*
 * Keeps up to two versions of a scene, the current one in use and a pending one waiting to replace
 * it, and decides when the pending version takes over and which media files may go. A merge stores
 * incoming scenes as pending, then promotes those that need no new files or are already playable.
 * Promotion, a finished download and deletion each work out the files left over and subtract those
 * that protected scenes still use. Loading, saving, deleting and playability checks go through
 * methods the derived class implements. InitManager fills the shared dictionaries and records;
 * after ClearData a merge is refused until it has run again.
 */
#include "appstate/SceneDataManagerBase.hpp"

#include <type_traits>
#include <utility>

#include "content/ConvertedRootDataModel.hpp"
#include "content/AppFeatureOption.hpp"
#include "appstate/SceneCatalogUrlSets.hpp"
#include "engine/Log.hpp"
#include "foundation/util/MethodExtend.hpp"
#include "foundation/util/PlatformSpec.hpp"

namespace Orvanta {

namespace {

using Engine::Debug;
using ZemkoLib::MethodExtend;

// Returns a reference into the dictionary, or to a shared null pointer when the id is absent, so a
// lookup copies nothing. Callers that change the dictionary while still using the result must take
// a copy of the pointer first.
const SceneDataPtr& Find(const SceneDataDict& dict, int sceneId) {
  static const SceneDataPtr none;
  const auto it = dict.find(sceneId);
  return it == dict.end() ? none : it->second;
}

template <class Range>
std::string Joined(const Range& items, bool eachItemNewLine) {
  return MethodExtend::EnumerableToString(items, eachItemNewLine);
}

}  // namespace

SceneDataManagerBase::SceneDataManagerBase(std::string hubName) : hubName_(std::move(hubName)) {
  Debug::LogFormat("Initiate SceneDataManagerBase, ctor called. _hubName={0}", hubName_);
}

// ---- Start-up and clearing -------------------------------------------------------------------------

void SceneDataManagerBase::InitManager() {
  Debug::LogFormat("SceneDataManagerBase.InitManager(), hubName={0}", hubName_);
  sceneDataDict_.clear();
  newSceneDataDict_.clear();
  mediaSourceNotExistIdSet_.clear();

  // A null result means there is no stored record, so an empty one takes its place: the merge
  // treats a null record as a cleared catalogue and does nothing.
  sceneListSaveData_ = LoadSceneListData();
  if (!sceneListSaveData_) sceneListSaveData_ = std::make_shared<SceneListData>();
  mediaSourceListSaveData_ = LoadMediaSourceData();
  if (!mediaSourceListSaveData_) mediaSourceListSaveData_ = std::make_shared<MediaSourceDataCollection>();
  // One map: every change of the media sources is what the next save of the record writes.
  mediaSources_ = mediaSourceListSaveData_;

  // Has to come last, as the scene versions to load are found through the lists read above.
  LoadAllSceneData();
}

// The two records become null, which the start-scene, list and merge methods test for. The media
// map object itself stays and is only emptied, so lookups in it still work and simply find
// nothing.
void SceneDataManagerBase::ClearData() {
  sceneListSaveData_.reset();
  mediaSourceListSaveData_.reset();
  sceneDataDict_.clear();
  newSceneDataDict_.clear();
  mediaSources_->dataDict.clear();
}

// ---- Queries -----------------------------------------------------------------------------------

int SceneDataManagerBase::startSceneId() const { return sceneListSaveData_ ? sceneListSaveData_->startScene : 0; }

bool SceneDataManagerBase::SceneExist(int sceneId, bool newVersion) const {
  return (newVersion ? newSceneDataDict_ : sceneDataDict_).contains(sceneId);
}

SceneDataPtr SceneDataManagerBase::GetSceneData(int sceneId, bool newVersion) const {
  // Any negative id stands for the combined model of all scenes, whichever version is asked for.
  // It is null until a merge has built it.
  if (sceneId < 0) return sceneModelAllScene_;
  return Find(newVersion ? newSceneDataDict_ : sceneDataDict_, sceneId);
}

// Prefers the pending version if asked to and there is one, otherwise falls back to the current
// one. Negative ids skip the pending lookup, since the combined model has no pending version. The
// result is null when neither exists.
SceneDataPtr SceneDataManagerBase::PendingOrCurrent(int sceneId, bool tryNewVersion) const {
  if (tryNewVersion && sceneId >= 0) {
    if (const auto& pending = Find(newSceneDataDict_, sceneId)) return pending;
  }
  return GetSceneData(sceneId, false);
}

// Ids without a model are left out, so the result can be shorter than the input and its positions
// need not match.
std::vector<SceneDataPtr> SceneDataManagerBase::GetSceneDatas(const std::vector<int>& sceneIdArray,
                                                              bool tryNewVersion) const {
  std::vector<SceneDataPtr> models;
  models.reserve(sceneIdArray.size());
  for (const int id : sceneIdArray) {
    if (auto model = PendingOrCurrent(id, tryNewVersion)) models.push_back(std::move(model));
  }
  return models;
}

// Without tryNewVersion this is the current version of the active start scene, or null. With it,
// the announced start scene goes first: with startScene 5 and newStartScene 8, scene 8 is returned
// if it has any version, pending before current, and otherwise scene 5 by the same rule. An id of
// 0 means none is set.
SceneDataPtr SceneDataManagerBase::GetStartSceneData(bool tryNewVersion) const {
  if (!sceneListSaveData_) return nullptr;
  const int startScene = sceneListSaveData_->startScene;
  if (!tryNewVersion) return startScene != 0 ? GetSceneData(startScene, false) : nullptr;
  for (const int id : {sceneListSaveData_->newStartScene, startScene}) {
    if (id == 0) continue;
    if (auto model = PendingOrCurrent(id, true)) return model;
  }
  return nullptr;
}

const MediaSourceData* SceneDataManagerBase::GetMediaSource(int sourceId) const {
  const auto it = mediaSourceDict().find(sourceId);
  return it == mediaSourceDict().end() ? nullptr : &it->second;
}

// Source id 0 and unknown ids both give the Empty key, so callers must be ready for it.
MediaSourceUrlStruct SceneDataManagerBase::GetMediaSourceMainUrl(int sourceId, MediaQualityType customQuality) const {
  if (sourceId != 0) {
    if (const MediaSourceData* source = GetMediaSource(sourceId)) return source->GetAppropriateURL(customQuality);
  }
  NoteMissingSource(sourceId, "SceneDataManager.GetMediaSourceMainUrl() sourceId doesn't exist! id={0}");
  return MediaSourceUrlStruct::Empty;
}

// Adds the files of one source in the wanted qualities to a set the caller owns, keeping what is
// already there. An unknown source adds nothing. An Empty key from the source is not filtered
// here; the collectors that work on whole scenes erase it once at the end.
template <class Qualities>
void SceneDataManagerBase::AddSourceFiles(int sourceId, const Qualities& qualities, MediaSourceUrlSet& into) const {
  const MediaSourceData* source = sourceId != 0 ? GetMediaSource(sourceId) : nullptr;
  if (!source) {
    NoteMissingSource(sourceId, "SceneDataManager.GetMediaSourceUrlDownloadGroup() sourceId doesn't exist! id={0}");
    return;
  }
  const auto group = [&] {
    if constexpr (std::is_same_v<Qualities, std::vector<MediaQualityType>>) {
      return source->GetAppropriateURLGroup(qualities);
    } else {
      // GetAppropriateURLGroup is called with a vector, so qualities held in another container are
      // copied into one first.
      return source->GetAppropriateURLGroup(std::vector<MediaQualityType>(qualities.begin(), qualities.end()));
    }
  };
  PooledUrlSet files(group());
  into.insert(files->begin(), files->end());
}

MediaSourceUrlSet SceneDataManagerBase::GetMediaSourceUrlSet(int sourceId,
                                                             const std::vector<MediaQualityType>& qualityTypes) const {
  MediaSourceUrlSet files = MediaSourceUrlStruct::RequestHashSet();
  AddSourceFiles(sourceId, qualityTypes, files);
  return files;
}

// The union over all sources in the dictionary: a file that two sources share is in the set once.
MediaSourceUrlSet SceneDataManagerBase::GetMediaSourceUrlSet(
    const SceneDataModel::RequiredResources& sourceDict) const {
  MediaSourceUrlSet files = MediaSourceUrlStruct::RequestHashSet();
  for (const auto& [sourceId, qualities] : sourceDict) AddSourceFiles(sourceId, qualities, files);
  files.erase(MediaSourceUrlStruct::Empty);
  return files;
}

// Covers the scene's own resources only, not those of the scenes it links to. Keys are resolved
// through the media map as it is now, so the same model can give other files after a merge of
// media sources.
MediaSourceUrlSet SceneDataManagerBase::OwnFiles(const SceneDataModel& model) const {
  return GetMediaSourceUrlSet(model.requiredResourcesDict);
}

void SceneDataManagerBase::AddOwnFiles(const SceneDataModel& model, MediaSourceUrlSet& into) const {
  for (const auto& [sourceId, qualities] : model.requiredResourcesDict) AddSourceFiles(sourceId, qualities, into);
}

// Only the id and the links are taken from the model passed in; the files come from the versions
// the catalogue holds under those ids. Links are followed one level deep. For scene 1 linking to
// 2, where 2 has a pending version, trySearchNewScene takes the files of the pending 2 and of 1 in
// whichever version is found.
MediaSourceUrlSet SceneDataManagerBase::GetMediaSourceUrlSet(const SceneDataModel* sceneData,
                                                             bool trySearchNewScene) const {
  MediaSourceUrlSet files = MediaSourceUrlStruct::RequestHashSet();
  if (!sceneData) return files;
  const auto addScene = [&](int sceneId) {
    if (const auto model = PendingOrCurrent(sceneId, trySearchNewScene)) AddOwnFiles(*model, files);
  };
  for (const int linked : sceneData->linkedScenes) {
    // A scene that links to itself is skipped here because it is added after the loop anyway.
    if (linked != sceneData->id) addScene(linked);
  }
  addScene(sceneData->id);
  files.erase(MediaSourceUrlStruct::Empty);
  return files;
}

// Walks the current scenes only, so a scene that exists just as a pending version contributes
// nothing.
MediaSourceUrlSet SceneDataManagerBase::GetAllMediaSourceUrlSet(bool trySearchNewScene) const {
  MediaSourceUrlSet files = MediaSourceUrlStruct::RequestHashSet();
  for (const auto& [sceneId, current] : sceneDataDict_) {
    // The conditional yields a pointer of its own rather than a reference into the dictionary, and
    // the const reference keeps it alive for this pass.
    const auto& pending = trySearchNewScene ? Find(newSceneDataDict_, sceneId) : nullptr;
    AddOwnFiles(pending ? *pending : *current, files);
  }
  files.erase(MediaSourceUrlStruct::Empty);
  return files;
}

// Tells whether the new version needs a file, or links to a scene, that the old one did not.
// Dropped files do not count: from {a, b} to {a} gives false, from {a, b} to {a, c} gives true.
// Both versions are resolved through the same media map, so a changed URL of a source they use
// alike makes no difference here.
bool SceneDataManagerBase::SceneRequireNewDownload(const SceneDataModel& oldModel,
                                                   const SceneDataModel& newModel) const {
  PooledUrlSet oldFiles(OwnFiles(oldModel));
  PooledUrlSet newFiles(OwnFiles(newModel));
  for (const auto& key : *newFiles) {
    if (!oldFiles->contains(key)) return true;
  }
  // A newly linked scene counts even if it brings no new file into this scene's own set, because
  // its files are not part of that set. A link back to the scene itself is ignored.
  for (const int linked : newModel.linkedScenes) {
    if (linked != oldModel.id && !oldModel.linkedScenes.contains(linked)) return true;
  }
  return false;
}

// ---- Merge ---------------------------------------------------------------------------------------

void SceneDataManagerBase::SetNewSceneCollectionData(const ConvertedRootDataModel& converted) {
  const std::vector<int> deleteIds(converted.mediaSourceDeleteSet.begin(), converted.mediaSourceDeleteSet.end());
  SetNewSceneCollectionData(&converted.sceneDataList, converted.startSceneId, &converted.mediaSourceDict, &deleteIds);
}

// Merges a new document into the catalogue. A null collection means that part is absent and its
// step is skipped; promotion and saving still run. The order matters: media sources first, since
// scene files are resolved through them, then the pending scenes, their promotion, and last the
// scenes that are no longer listed.
void SceneDataManagerBase::SetNewSceneCollectionData(const std::vector<SceneDataModel>* newSceneDataCollection,
                                                     int newStartSceneId,
                                                     const MediaSourceDict* newSourceDataCollection,
                                                     const std::vector<int>* deleteSourceDataCollection) {
  Debug::LogFormat("SceneDataManager.SetNewSceneCollectionData() newStartSceneId={0}", newStartSceneId);
  if (!sceneListSaveData_ || !mediaSourceListSaveData_) {
    Debug::LogError("SceneDataManager.SetNewSceneCollectionData() the catalogue was cleared, nothing is merged.");
    return;
  }

  // Media the document no longer lists. A downloaded scene may still play from them until its newer
  // version takes over, so they go through the protected deletion (the takeover removes them).
  if (deleteSourceDataCollection && !deleteSourceDataCollection->empty()) {
    // Only the files are deleted. The sources keep their entries in the media map, so a scene
    // version that still refers to them can go on resolving its URLs.
    PooledUrlSet keys(AllSourceKeys(*deleteSourceDataCollection));
    SafeDeleteResources(*keys);
  }

  // Changed media sources: files of qualities that were dropped or whose URL changed are stale.
  if (newSourceDataCollection) {
    PooledUrlSet stale;
    for (const auto& [sourceId, source] : *newSourceDataCollection) {
      const MediaSourceData* old = GetMediaSource(sourceId);
      if (!old) continue;
      // The old keys must be read before AddMediaSourceData below overwrites the entry. With old
      // keys {a, b} and new keys {b, c}, only a is stale. After the overwrite this source no
      // longer leads to a, so these keys are deleted without the protection check.
      PooledUrlSet oldKeys(old->GetAllSourceKeys());
      PooledUrlSet newKeys(source.GetAllSourceKeys());
      AddKeysLackingIn(*stale, *oldKeys, *newKeys);
    }
    DeleteResourceSet(*stale);
    AddMediaSourceData(*newSourceDataCollection);
  }

  SceneListData& list = *sceneListSaveData_;
  // A first start scene is taken at once. After that a different id only waits in newStartScene:
  // with startScene 5, an incoming 8 is kept until ApplyStartScene finds it playable, while an
  // incoming 5 cancels a change that was still waiting.
  if (list.startScene == 0) {
    list.startScene = newStartSceneId;
  } else if (newStartSceneId == list.startScene) {
    list.newStartScene = 0;
  } else {
    Debug::Log("SceneDataManager.SetNewSceneCollectionData() startScene has changed!");
    list.newStartScene = newStartSceneId;
  }

  if (newSceneDataCollection) {
    PooledUrlSet replacedFiles;  // files of pending versions replaced by newer ones
    for (const SceneDataModel& scene : *newSceneDataCollection) {
      // The catalogue keeps its own copy with both flags reset, because the incoming data says
      // nothing about this device. The current flag also decides which of the scene's two files is
      // written, so it must be false before SaveSceneData.
      auto model = std::make_shared<SceneDataModel>(scene);
      model->current = false;
      model->userDownloaded = false;
      if (auto pending = newSceneDataDict_.find(model->id); pending != newSceneDataDict_.end()) {
        PooledUrlSet oldFiles(OwnFiles(*pending->second));
        PooledUrlSet newFiles(OwnFiles(*model));
        AddKeysLackingIn(*replacedFiles, *oldFiles, *newFiles);
        // Write access to the stored pointer goes through value(); the entry is replaced where it
        // stands.
        pending.value() = model;
      } else {
        newSceneDataDict_.emplace(model->id, model);
      }
      SaveSceneData(*model);
    }
    if (!replacedFiles->empty()) SafeDeleteResources(*replacedFiles);
  } else {
    Debug::LogError("SceneDataManager.SetNewSceneCollectionData() newSceneData is null? shouldn't happen, check code!");
  }

  // Must run before the dropped scenes are looked for. It makes scenes without a current version
  // current, and both the search below and DeleteScenes go by the current dictionary.
  ApplyNewSceneData_ProcessNewScene();

  if (newSceneDataCollection) {
    std::unordered_set<int> listed;
    listed.reserve(newSceneDataCollection->size());
    for (const SceneDataModel& scene : *newSceneDataCollection) listed.insert(scene.id);
    std::vector<int> dropped;
    for (const auto& [sceneId, model] : sceneDataDict_) {
      if (!listed.contains(sceneId)) dropped.push_back(sceneId);
    }
    if (!dropped.empty()) {
      Debug::LogFormat("SceneDataManager.SetNewSceneCollectionData() Detect Scenes not in new set, list={0}",
                       Joined(dropped, false));
      // All dropped scenes go in one call, so the protected scenes and files are worked out once
      // for the whole batch.
      DeleteScenes(dropped, true);
    }
  }

  SaveSceneListData();
  SaveMediaSourceData();  // the record holds mediaSourceDict itself

  // Rebuilt after the deletions so that it links to what is left. A scene with both versions is
  // inserted twice but linked once. A new object is made rather than the old one changed, so
  // whoever still holds the previous model keeps its links as they were.
  auto allScenes = std::make_shared<SceneDataModel>(AllScenesId, true);
  allScenes->linkedScenes.reserve(sceneDataDict_.size() + newSceneDataDict_.size());
  for (const auto& [sceneId, model] : sceneDataDict_) allScenes->linkedScenes.insert(sceneId);
  for (const auto& [sceneId, model] : newSceneDataDict_) allScenes->linkedScenes.insert(sceneId);
  sceneModelAllScene_ = std::move(allScenes);
}

// ---- Promotion -----------------------------------------------------------------------------------

void SceneDataManagerBase::ApplyNewSceneData_ProcessNewScene() {
  // Ids are collected first and promoted after the loop, because promotion changes both
  // dictionaries being read here.
  std::vector<int> updated;
  for (const auto& [sceneId, current] : sceneDataDict_) {
    const auto& pending = Find(newSceneDataDict_, sceneId);
    if (!pending) continue;
    // The playability check runs only if the file comparison found something new. A pending
    // version that fails both tests stays pending, and the current one remains in use until a
    // download completes.
    if (!SceneRequireNewDownload(*current, *pending) || IsScenePlayable(*pending, true)) {
      pending->userDownloaded = current->userDownloaded;
      updated.push_back(sceneId);
    }
  }
  ApplyNewDictToCurrent(updated);

  // Scenes new to the device never wait for a download. With no current version to replace, one
  // promotion call for all of them does what one call per scene would.
  std::vector<int> newScenes;
  for (const auto& [sceneId, pending] : newSceneDataDict_) {
    if (!sceneDataDict_.contains(sceneId)) newScenes.push_back(sceneId);
  }
  ApplyNewDictToCurrent(newScenes);

  // Follows the promotions because the waiting start scene must have a playable current version.
  // The lists are rebuilt after that from the final dictionaries, then saved.
  ApplyStartScene();
  ApplySceneListData();
  SaveSceneListData();
}

// Makes the pending versions of the given scenes current. Ids without a pending version and
// repeated ids are skipped, so callers can pass linked scenes unchecked. Files that only the
// replaced version used are collected on the way and deleted at the end unless protected.
void SceneDataManagerBase::ApplyNewDictToCurrent(const std::vector<int>& sceneIdArray) {
  PooledUrlSet dropFiles;
  std::unordered_set<int> promoted;
  for (const int sceneId : sceneIdArray) {
    // Promoted entries stay in the pending dictionary until the loop is over, so without this test
    // a repeated id would be promoted again.
    if (promoted.contains(sceneId)) continue;
    const SceneDataPtr pending = Find(newSceneDataDict_, sceneId);
    if (!pending) continue;
    bool wasDownloaded = false;
    if (const auto& current = Find(sceneDataDict_, sceneId)) {
      wasDownloaded = current->userDownloaded;
      PooledUrlSet oldFiles(OwnFiles(*current));
      PooledUrlSet newFiles(OwnFiles(*pending));
      AddKeysLackingIn(*dropFiles, *oldFiles, *newFiles);
    }
    // Must come before the flag changes: the file name contains the current flag, so afterwards
    // this call would aim at the current file instead of the pending one.
    DeleteSceneData(*pending);  // the pending file
    pending->current = true;
    // The downloaded state passes to the new version but is never cleared here, so a pending
    // version already marked as downloaded stays so.
    if (wasDownloaded) pending->userDownloaded = true;
    sceneDataDict_.insert_or_assign(sceneId, pending);
    promoted.insert(sceneId);
    SaveSceneData(*pending);  // over the old current file
  }
  RemoveIds(newSceneDataDict_, promoted);
  // After the promotions, so that the new current versions already protect their files.
  if (!dropFiles->empty()) SafeDeleteResources(*dropFiles);
}

// Replaces both id lists with the keys of the dictionaries. It changes the record in memory only;
// callers save it afterwards.
void SceneDataManagerBase::ApplySceneListData() {
  if (!sceneListSaveData_) return;
  auto ids = [](const SceneDataDict& dict) {
    std::vector<int> out;
    out.reserve(dict.size());
    for (const auto& [sceneId, model] : dict) out.push_back(sceneId);
    return out;
  };
  sceneListSaveData_->sceneList = ids(sceneDataDict_);
  sceneListSaveData_->newSceneList = ids(newSceneDataDict_);
}

// Switches to the waiting start scene once its current version is playable. Otherwise
// newStartScene is left as it is, and a later call tries again.
void SceneDataManagerBase::ApplyStartScene() {
  if (!sceneListSaveData_) return;
  const int newStartScene = sceneListSaveData_->newStartScene;
  if (newStartScene == 0) return;
  const auto model = GetSceneData(newStartScene, false);
  if (model && IsScenePlayable(*model, false)) {
    sceneListSaveData_->startScene = newStartScene;
    sceneListSaveData_->newStartScene = 0;
  }
}

// Called with the model that was downloaded, which may be a pending version, a current one or the
// combined model. The downloaded flag is set before the promotion so that the clean-up there
// already protects this scene and its links. If scene 3 links to 4, pending versions of both are
// promoted, but this call marks only 3 as downloaded.
void SceneDataManagerBase::DownloadScene_CompleteSuccess(const SceneDataPtr& usedModel) {
  if (!usedModel) return;
  const int sceneId = usedModel->id;
  usedModel->userDownloaded = true;
  usedModel->notDownloadedSize = 0;

  std::vector<int> ids(usedModel->linkedScenes.begin(), usedModel->linkedScenes.end());
  ids.push_back(sceneId);
  ApplyNewDictToCurrent(ids);

  if (sceneId == AllScenesId || (sceneListSaveData_ && sceneId == sceneListSaveData_->newStartScene)) ApplyStartScene();
  if (sceneId == AllScenesId) {
    // Read after ApplyStartScene, so a start scene that has just taken over is the one marked as
    // downloaded.
    if (const auto start = GetStartSceneData(false)) {
      start->userDownloaded = true;
      SaveSceneData(*start);
    }
  }
  ApplySceneListData();
  SaveSceneListData();
  // Promotion saves only scenes that had a pending version, so a model that was already current is
  // written here. The combined model is no single scene and gets no file.
  if (sceneId > 0) SaveSceneData(*usedModel);
}

// ---- Deletion ------------------------------------------------------------------------------------

void SceneDataManagerBase::DeleteScene(int removeSceneId, bool eraseTrace) {
  DeleteScenes({removeSceneId}, eraseTrace);
}

// Collects the scenes whose files must stay: those the user downloaded, those being downloaded if
// asked for, and the scenes they link to. An id in except loses only its own claim: if 3 is
// downloaded and links to 4, excepting 4 still keeps 4. The optional downloading set receives the
// running scenes themselves, without their links.
SceneIdSet SceneDataManagerBase::ProtectedScenes(bool includeDownloading, const std::unordered_set<int>& except,
                                                 SceneIdSet* downloading) {
  SceneIdSet kept;
  for (const auto& [sceneId, model] : sceneDataDict_) {
    if (except.contains(sceneId)) continue;
    const bool isDownloading = includeDownloading && IsSceneDownloading(sceneId, true);
    if (!model->userDownloaded && !isDownloading) continue;
    kept.insert(sceneId);
    for (const int linked : model->linkedScenes) kept.insert(linked);
    if (isDownloading && downloading) downloading->insert(sceneId);
  }
  return kept;
}

// Takes the current versions of the first set and the pending versions of the second. Ids without
// such a version are skipped, as a link may point to a scene the catalogue does not hold.
MediaSourceUrlSet SceneDataManagerBase::ProtectedFiles(const SceneIdSet& scenes, const SceneIdSet& pendingToo) const {
  MediaSourceUrlSet files = MediaSourceUrlStruct::RequestHashSet();
  for (const int sceneId : scenes) {
    if (const auto& model = Find(sceneDataDict_, sceneId)) AddOwnFiles(*model, files);
  }
  for (const int sceneId : pendingToo) {
    if (const auto& model = Find(newSceneDataDict_, sceneId)) AddOwnFiles(*model, files);
  }
  return files;
}

// Deletes scenes together with the files that they and their linked scenes no longer share with a
// protected scene. With eraseTrace the scenes also leave the catalogue; without it they stay
// listed and only lose their downloaded flag. Unknown ids are logged and repeated ones ignored; if
// none is left, nothing changes.
void SceneDataManagerBase::DeleteScenes(const std::vector<int>& removeSceneIds, bool eraseTrace) {
  std::vector<int> removing;
  std::unordered_set<int> removingSet;
  for (const int sceneId : removeSceneIds) {
    if (!sceneDataDict_.contains(sceneId)) {
      Debug::LogErrorFormat("SceneDataManager.DeleteScene(): Delete a Scene that is not exist? id={0}", sceneId);
    } else if (removingSet.insert(sceneId).second) {
      removing.push_back(sceneId);
    }
  }
  if (removing.empty()) return;
  const bool detail = AppFeatureOption::LogOptions::SCENE_DELETE_DETAIL;
  if (detail)
    Debug::LogFormat("SceneDataManager.DeleteScene(): ready to delete scene. removeSceneId={0}",
                     Joined(removing, false));

  // A user's delete overrides the scene's own downloaded flag; a scene the server dropped stays
  // when the user downloaded it (or it is being downloaded), and so do the scenes it links to.
  SceneIdSet downloading;
  const SceneIdSet kept = ProtectedScenes(true, eraseTrace ? std::unordered_set<int>{} : removingSet, &downloading);
  // Running downloads need the pending versions they fetch as well.
  PooledUrlSet keptFiles(ProtectedFiles(kept, downloading));
  if (detail) {
    Debug::LogFormat(
        "SceneDataManager.DeleteScene(): following scenes id are manually downloaded or linked with manually "
        "downloaded scenes or is downloading (excluded removeSceneId): \r\n{0}",
        Joined(kept, true));
    Debug::LogFormat(
        "SceneDataManager.DeleteScene(): following resources url are within the manually downloaded scenes (excluded "
        "removeSceneId): \r\n{0}",
        Joined(*keptFiles, true));
  }

  // Candidates are the removed scenes and their links, minus the protected ones. Example for a
  // user's delete: removing 1, which links to 2 and 3, while downloaded scene 5 links to 3, gives
  // kept {5, 3} and candidates {1, 2}.
  SceneIdSet linked;
  SceneIdSet candidates;
  for (const int sceneId : removing) {
    const auto& model = Find(sceneDataDict_, sceneId);
    for (const int linkedId : model->linkedScenes) linked.insert(linkedId);
    linked.insert(sceneId);
  }
  for (const int sceneId : linked) {
    if (!kept.contains(sceneId)) candidates.insert(sceneId);
  }
  if (detail) {
    Debug::LogFormat("SceneDataManager.DeleteScene(): following scenes id are linked to removeSceneId: \r\n{0}",
                     Joined(linked, true));
    Debug::LogFormat(
        "SceneDataManager.DeleteScene(): following scenes id are linked to removeSceneId, but excluded with manually "
        "downloaded scenes and those who linked to them: \r\n{0}",
        Joined(candidates, true));
  }

  // Both versions count, since either may have files on the device. This has to happen before the
  // entries are erased below, while the models can still be found.
  PooledUrlSet removeFiles;
  for (const int sceneId : candidates) {
    for (const SceneDataDict* dict : {&sceneDataDict_, &newSceneDataDict_}) {
      if (const auto& model = Find(*dict, sceneId)) AddOwnFiles(*model, *removeFiles);
    }
  }
  if (eraseTrace) {
    // Only the dropped scenes themselves leave the catalogue: the scenes they link to may still be
    // listed by the server (those it dropped as well are in removing too).
    std::unordered_set<int> erased;
    for (const int sceneId : removing) {
      // A dropped scene that is protected keeps its entry and its files, so it stays usable.
      if (!candidates.contains(sceneId)) continue;
      for (const SceneDataDict* dict : {&sceneDataDict_, &newSceneDataDict_}) {
        if (const auto& model = Find(*dict, sceneId)) DeleteSceneData(*model);
      }
      erased.insert(sceneId);
    }
    RemoveIds(sceneDataDict_, erased);
    RemoveIds(newSceneDataDict_, erased);
  }

  // A candidate can share files with a protected scene; those must stay even though the candidate
  // goes.
  EraseKeys(*removeFiles, *keptFiles);
  Debug::LogFormat("SceneDataManager.DeleteScene() removeResourceUrls= \r\n{0}", Joined(*removeFiles, true));
  DeleteResourceSet(*removeFiles);

  // The flag is cleared for each removed scene, even one whose files stay because another scene
  // links to it. This must precede the promotion below, which would carry the old flag over to the
  // new version.
  if (!eraseTrace) {
    for (const int sceneId : removing) {
      const auto& model = Find(sceneDataDict_, sceneId);
      model->userDownloaded = false;
      SaveSceneData(*model);
    }
  }
  // Where a candidate still has a pending version it becomes current: its old files are gone anyway.
  ApplyNewDictToCurrent(std::vector<int>(candidates.begin(), candidates.end()));
  ApplySceneListData();
  SaveSceneListData();
}

// Changes the set passed in: protected keys are taken out, and what remains is deleted. Protection
// here comes from the current versions of downloaded scenes and of the scenes they link to.
void SceneDataManagerBase::SafeDeleteResources(MediaSourceUrlSet& deleteResources) {
  const SceneIdSet kept = ProtectedScenes(false, {});
  PooledUrlSet keptFiles(ProtectedFiles(kept, {}));
  EraseKeys(deleteResources, *keptFiles);
  if (!deleteResources.empty()) {
    Debug::LogFormat("SceneDataManager.SaveDeleteResources() removeResourceUrls= \r\n{0}",
                     Joined(deleteResources, true));
  }
  DeleteResourceSet(deleteResources);
}

// Gathers the keys of all qualities of the given sources. Id 0 means no source and is passed over
// without being noted as missing.
MediaSourceUrlSet SceneDataManagerBase::AllSourceKeys(const std::vector<int>& sourceIds) const {
  MediaSourceUrlSet keys = MediaSourceUrlStruct::RequestHashSet();
  for (const int sourceId : sourceIds) {
    if (sourceId == 0) continue;
    if (const MediaSourceData* source = GetMediaSource(sourceId)) {
      PooledUrlSet sourceKeys(source->GetAllSourceKeys());
      keys.insert(sourceKeys->begin(), sourceKeys->end());
    } else {
      NoteMissingSource(sourceId, "SceneDataManager.GetMediaSourceAllUrl() sourceId doesn't exist! id={0}");
    }
  }
  return keys;
}

// Deletes without looking at which scenes use the files; SafeDeleteResources is the variant that
// does.
void SceneDataManagerBase::DeleteResources(const std::vector<int>& resourceIds) {
  PooledUrlSet keys(AllSourceKeys(resourceIds));
  DeleteResourceSet(*keys);
}

void SceneDataManagerBase::DeleteResourceSet(const MediaSourceUrlSet& keys) {
  if (keys.empty()) return;
  DeleteResource(std::vector<MediaSourceUrlStruct>(keys.begin(), keys.end()));
}

// ---- Media sources and watch counts --------------------------------------------------------------

void SceneDataManagerBase::AddMediaSourceData(const MediaSourceDict& newSources) {
  for (const auto& [sourceId, source] : newSources) AddMediaSourceData(source);
}

// Stored under the source's own id, replacing an existing entry as a whole. Id 0 is refused
// because lookups treat it as no source. The record is not saved here.
void SceneDataManagerBase::AddMediaSourceData(const MediaSourceData& newSource) {
  if (newSource.id == 0) return;
  mediaSources_->dataDict.insert_or_assign(newSource.id, newSource);
}

// Affects current versions only, and writes each scene's file straight away.
void SceneDataManagerBase::ClearAllSceneWatchCount() {
  for (const auto& [sceneId, model] : sceneDataDict_) {
    model->ClearWatchedCount();
    SaveSceneData(*model);
  }
}

void SceneDataManagerBase::NoteMissingSource(int sourceId, const char* warningFormat) const {
  // The id is remembered first, on any platform, and the warning is printed only in the editor. A
  // second miss on the same id stays silent until InitManager empties the set.
  if (mediaSourceNotExistIdSet_.insert(sourceId).second && ZemkoLib::PlatformSpec::IsEditor()) {
    Debug::LogWarningFormat(warningFormat, sourceId);
  }
}

// Ids that are not in the dictionary do no harm. The remaining entries keep their order, but
// references into the dictionary obtained earlier must not be used afterwards.
void SceneDataManagerBase::RemoveIds(SceneDataDict& dict, const std::unordered_set<int>& ids) {
  if (ids.empty()) return;
  if (ids.size() == 1) {
    dict.erase(*ids.begin());
    return;
  }
  // One pass instead of one shifting erase per id.
  SceneDataDict kept;
  kept.reserve(dict.size());
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    // The pointer is moved out through value(), which is safe because the old dictionary is
    // replaced right after the loop.
    if (!ids.contains(it->first)) kept.emplace(it->first, std::move(it.value()));
  }
  dict = std::move(kept);
}

}  // namespace Orvanta
