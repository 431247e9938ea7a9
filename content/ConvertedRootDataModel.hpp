#pragma once
// The outcome of one conversion of the root document: what the root-data updater applies.
#include "content/ContentModels.hpp"
#include "content/HubSettingModel.hpp"
#include "content/MediaSourceData.hpp"
#include "content/OrderedContainers.hpp"
#include "content/SceneDataModel.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvanta {

struct ConvertedRootDataModel {
  std::int64_t updated = 0;  // the document's update stamp
  std::vector<SceneDataModel> sceneDataList;
  MediaSourceDict mediaSourceDict;
  // Media ids that scenes required but the document does not define; their requirements were dropped.
  OrderedSet<int> mediaSourceDeleteSet;
  OrderedMap<std::string, std::string> logicValueDict;  // persistent variables and their defaults
  std::vector<RollingTextGroupModel> loadingTextList;
  std::shared_ptr<HubSettingModel> hubSetting;  // none in a new one
  int startSceneId = 0;

  // The first scene with that id, or nullptr.
  SceneDataModel* GetSceneById(int id);
  const SceneDataModel* GetSceneById(int id) const;
};

}  // namespace Orvanta
