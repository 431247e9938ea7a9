#pragma once
// "SceneList.json" in the active project's folder: the ids of the current and the pending start
// scene and of the current and the pending scene versions.
#include <string>
#include <string_view>
#include <vector>

#include "content/SavableData.hpp"

namespace Orvanta {

struct SceneListData : SavableData<SceneListData> {
  static constexpr std::string_view FILE_NAME = "SceneList.json";

  int startScene = 0;
  int newStartScene = 0;
  std::vector<int> sceneList;
  std::vector<int> newSceneList;

  std::string filePath() const override;
};
ORV_JSON_OBJECT(SceneListData, startScene, newStartScene, sceneList, newSceneList)

}  // namespace Orvanta
