/*
 * Builds the readable parameter text of a command, which is empty unless the type jumps to a
 * scene.
 */
#include "content/SceneCommandModel.hpp"

namespace Orvanta {

std::string SceneCommandParameterModel::ToString(CommandType type) const {
  if (!IsSceneJumpCommand(type)) return {};
  return "id=" + std::to_string(targetSceneEntry.targetSceneId) +
         " targetSceneStartTimeMs=" + std::to_string(targetSceneEntry.targetSceneStartTimeMs);
}

}  // namespace Orvanta
