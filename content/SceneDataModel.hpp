#pragma once
// One version of one scene of a project, saved as its own file "SceneData/Scene_{id}_{current}.json"
// under the project's data root.
#include "content/MediaInteractionDataModel.hpp"
#include "content/MediaQualityType.hpp"
#include "content/OrderedContainers.hpp"
#include "content/SavableData.hpp"
#include "content/SceneCommandModel.hpp"
#include "engine/json/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orvanta {

class SceneDataModel : public SavableData<SceneDataModel> {
 public:
  using QualitySet = OrderedSet<MediaQualityType>;
  using RequiredResources = OrderedMap<int, QualitySet>;
  using TextMap = OrderedMap<std::string, std::string>;

  static constexpr const char* FOLDER_NAME = "SceneData";
  static constexpr const char* FILE_NAME_FORMAT = "Scene_{0}_{1}.json";

  std::int64_t version = 0;    // from the server; compared by the catalogue
  bool current = false;        // the version in use, or a newer one not yet taken over
  bool userDownloaded = false;
  int watchCount = 0;
  int id = 0;
  std::string name;
  std::string desc;
  OrderedSet<int> linkedScenes;     // scenes reachable from this one
  RequiredResources requiredResourcesDict;  // every media file and quality the scene needs
  float fullSize = 0;           // MB
  float notDownloadedSize = 0;  // MB
  int mediaSourceId = 0;
  int mediaAudioSourceId = 0;   // spatial audio played with the main medium; 0 for none
  float defaultOrientation = 0;  // degrees of yaw at the start
  std::vector<MediaInteractionDataModel> mediaInteractions;
  std::vector<SceneCommandModel> commandWithUI;
  std::optional<SceneCommandModel> startSceneCommand;
  std::optional<SceneCommandModel> endSceneCommand;
  TextMap sceneLogicVariable;  // the scene's own logic variables with their defaults
  TextMap customData;
  bool loop = false;
  float audioVolume = 0;  // percent; 100 when a file lacks it

  SceneDataModel() = default;
  SceneDataModel(int id, bool current) : current(current), id(id) {}
  SceneDataModel(int id, std::string name) : id(id), name(std::move(name)) {}
  SceneDataModel(int id, const char* name) : SceneDataModel(id, std::string(name)) {}

  // "Scene_{id}_{True|False}.json".
  static std::string FileName(int id, bool current);
  // The file under the project's data root (ProjectDataRoot).
  std::string filePath() const override;

  void AddRequireResource(int resourceId, MediaQualityType quality);
  template <class Qualities>
  void AddRequireResource(int resourceId, const Qualities& qualities) {
    QualitySet& set = requiredResourcesDict[resourceId];
    for (MediaQualityType quality : qualities) set.insert(quality);
  }
  void RemoveRequiredResource(int resourceId) { requiredResourcesDict.erase(resourceId); }
  // Keeps the first size above 0.
  void SetFullSize(float newSize);
  void AddWatchedCount() { ++watchCount; }
  void ClearWatchedCount() { watchCount = 0; }
  // Stores the given commands (a missing one becomes none unless one is stored); an end jump to the
  // scene itself becomes looping, a jump elsewhere stops it.
  void SetStartEndCommand(std::optional<SceneCommandModel> endCommand, std::optional<SceneCommandModel> startCommand);

  // "id={0}, name={1}, version={2}, current={3}, userDownloaded={4}".
  std::string ToString() const;

  void OnBeforeJsonRead() { audioVolume = 100; }

  bool operator==(const SceneDataModel&) const = default;
};
ORV_JSON_OBJECT(SceneDataModel, version, current, userDownloaded, watchCount, id, name, desc, linkedScenes,
                requiredResourcesDict, fullSize, notDownloadedSize, mediaSourceId, mediaAudioSourceId,
                defaultOrientation, mediaInteractions, commandWithUI, startSceneCommand, endSceneCommand,
                sceneLogicVariable, customData, loop, audioVolume)

}  // namespace Orvanta
