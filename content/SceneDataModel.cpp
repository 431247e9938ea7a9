/*
 * Gives a scene its file path, its required media and its start and end commands. The path depends
 * on both id and current, so changing either one points the model at another file.
 */
#include "content/SceneDataModel.hpp"

#include "content/ProjectDataRoot.hpp"
#include "engine/Format.hpp"

#include <filesystem>

namespace Orvanta {

std::string SceneDataModel::FileName(int id, bool current) { return Engine::Format(FILE_NAME_FORMAT, id, current); }

std::string SceneDataModel::filePath() const {
  return (std::filesystem::path(ProjectDataRoot::Get()) / FOLDER_NAME / FileName(id, current)).string();
}

void SceneDataModel::AddRequireResource(int resourceId, MediaQualityType quality) {
  // The first request for a media creates its entry; further qualities join the same set.
  requiredResourcesDict[resourceId].insert(quality);
}

void SceneDataModel::SetFullSize(float newSize) {
  // The first positive size stays; later calls change nothing.
  if (newSize > 0 && !(fullSize > 0)) fullSize = newSize;
}

// A missing argument keeps the command already set, or sets one of type none, so both commands
// exist afterwards.
void SceneDataModel::SetStartEndCommand(std::optional<SceneCommandModel> endCommand,
                                        std::optional<SceneCommandModel> startCommand) {
  if (startCommand) {
    startSceneCommand = std::move(startCommand);
  } else if (!startSceneCommand) {
    startSceneCommand.emplace(CommandType::none);
  }
  if (endCommand) {
    endSceneCommand = std::move(endCommand);
  } else if (!endSceneCommand) {
    endSceneCommand.emplace(CommandType::none);
  }
  if (!IsSceneJumpCommand(endSceneCommand->type)) return;
  const int target = endSceneCommand->TargetSceneId();
  // A jump to the scene itself becomes a loop: in scene 5, home with target 5 turns into none with
  // loop set. Target 0 leaves loop as it was.
  if (target == id) {
    endSceneCommand.emplace(CommandType::none);
    loop = true;
  } else if (target != 0) {
    loop = false;
  }
}

std::string SceneDataModel::ToString() const {
  return Engine::Format("id={0}, name={1}, version={2}, current={3}, userDownloaded={4}", id, name, version, current,
                        userDownloaded);
}

}  // namespace Orvanta
