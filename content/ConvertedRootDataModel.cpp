/*
 * Finds a scene by id with a linear search. The pointer refers into sceneDataList, so adding or
 * removing scenes can leave it dangling.
 */
#include "content/ConvertedRootDataModel.hpp"

#include <algorithm>

namespace Orvanta {

SceneDataModel* ConvertedRootDataModel::GetSceneById(int id) {
  const auto it = std::find_if(sceneDataList.begin(), sceneDataList.end(), [id](const auto& s) { return s.id == id; });
  return it == sceneDataList.end() ? nullptr : &*it;
}

const SceneDataModel* ConvertedRootDataModel::GetSceneById(int id) const {
  return const_cast<ConvertedRootDataModel*>(this)->GetSceneById(id);
}

}  // namespace Orvanta
