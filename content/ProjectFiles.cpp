/*
 * Builds the paths of the logic and scene list files from the project root, read anew on each
 * call, so a path kept across a project switch goes stale.
 */
#include <filesystem>

#include "content/LogicSaveData.hpp"
#include "content/ProjectDataRoot.hpp"
#include "content/SceneListData.hpp"

namespace Orvanta {

namespace {
std::string InProjectFolder(std::string_view fileName) {
  return (std::filesystem::path(ProjectDataRoot::Get()) / fileName).string();
}
}  // namespace

std::string LogicSaveData::filePath() const { return InProjectFolder(FILE_NAME); }
std::string SceneListData::filePath() const { return InProjectFolder(FILE_NAME); }

}  // namespace Orvanta
