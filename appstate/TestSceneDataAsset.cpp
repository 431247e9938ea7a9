/*
 * Turns a JSON test description into media sources and a scene for trying out one scene without a
 * server. LoadFromFile comes first and makes the paths absolute. InitTestProcess then empties the
 * installed catalogue and fills it with the described sources, which GetMediaSourceUrl relies on.
 * The scene itself stays outside the catalogue and is read from its own file by GetSceneDataModel.
 */
#include "appstate/TestSceneDataAsset.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "appstate/AppFeatureAsset.hpp"
#include "appstate/DataContainer.hpp"
#include "appstate/DefaultMediaAssetContainer.hpp"
#include "appstate/SceneDataManagerBase.hpp"
#include "engine/Log.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/util/PlatformSpec.hpp"

// POSIX leaves this declaration to the program. It is handed on so that the opener inherits the
// environment, including the desktop session's variables.
extern char** environ;

namespace Orvanta {

namespace {

namespace fs = std::filesystem;

// An empty path stays empty instead of becoming the folder itself. From /data/tests,
// "../media/a.mp4" becomes /data/media/a.mp4.
std::string FromFolder(const fs::path& folder, const std::string& path) {
  if (path.empty() || fs::path(path).is_absolute()) return path;
  return (folder / path).lexically_normal().string();
}

}  // namespace

MediaSourceData TestSceneDataAsset::SourceData::CreateMediaSourceData() const {
  MediaSourceData source(id, sourceType, "", viewType, stereoType);
  // Only the raw quality gets a URL. The uri has to be a plain local path, since the file protocol
  // is put in front of it.
  source.urls.insert_or_assign(MediaQualityType::raw, ZemkoLib::PlatformSpec::fileProtocol() + uri);
  MediaSourceData::ViewParameters parameters;
  // Keys and values are paired by position up to the shorter list: three keys with two values give
  // two parameters.
  for (std::size_t i = 0; i < customDataKey.size() && i < customDataValue.size(); ++i)
    parameters.insert_or_assign(customDataKey[i], customDataValue[i]);
  source.viewParameter = std::move(parameters);
  return source;
}

std::optional<TestSceneDataAsset> TestSceneDataAsset::LoadFromFile(const std::string& path) {
  const std::string text = ZemkoLib::FileManager::LoadFileText(path);
  TestSceneDataAsset asset;
  Engine::Json::ReadError error;
  // Empty text skips the parser and leaves the error unset, which is why the message below
  // supplies its own reason.
  if (text.empty() || !Engine::Json::Parse(text, asset, &error)) {
    Engine::Debug::LogErrorFormat("TestSceneDataAsset: cannot read the scene test file {0}. {1}", path,
                                  text.empty() ? std::string("The file is missing or empty.") : error.ToString());
    return std::nullopt;
  }
  // Made absolute before taking the parent, because a bare "test.json" has no parent folder. Later
  // changes of the working directory then do not matter.
  const fs::path folder = fs::absolute(fs::path(path)).parent_path();
  asset.sceneDataPath = FromFolder(folder, asset.sceneDataPath);
  asset.mainSourceData.uri = FromFolder(folder, asset.mainSourceData.uri);
  for (SourceData& source : asset.sourceDataCollection) source.uri = FromFolder(folder, source.uri);
  return asset;
}

bool TestSceneDataAsset::InitTestProcess() const {
  DefaultMediaAssetContainer::Load();
  AppFeatureAsset::Load();
  const std::shared_ptr<SceneDataManagerBase>& catalogue = DataContainer::instance().sceneDataManager();
  if (!catalogue) {
    Engine::Debug::LogError("TestSceneDataAsset.InitTestProcess(): no scene catalogue is installed");
    return false;
  }
  // This discards whatever the installed catalogue held, including its save records, and must come
  // before the sources are added.
  catalogue->ClearData();
  catalogue->AddMediaSourceData(mainSourceData.CreateMediaSourceData());
  for (const SourceData& source : sourceDataCollection) catalogue->AddMediaSourceData(source.CreateMediaSourceData());
  return true;
}

// Reads the file on each call, so edits made between two calls are picked up.
std::optional<SceneDataModel> TestSceneDataAsset::GetSceneDataModel() const {
  const std::string text = ZemkoLib::FileManager::LoadFileText(sceneDataPath);
  SceneDataModel scene;
  Engine::Json::ReadError error;
  if (text.empty() || !Engine::Json::Parse(text, scene, &error)) {
    Engine::Debug::LogErrorFormat("TestSceneDataAsset.GetSceneDataModel(): cannot read the scene file {0}. {1}",
                                  sceneDataPath, error.ToString());
    return std::nullopt;
  }
  return scene;
}

MediaSourceUrlStruct TestSceneDataAsset::GetMediaSourceUrl() const {
  const std::shared_ptr<SceneDataManagerBase>& catalogue = DataContainer::instance().sceneDataManager();
  return catalogue ? catalogue->GetMediaSourceMainUrl(mainSourceData.id, MediaQualityType::raw) : MediaSourceUrlStruct::Empty;
}

void TestSceneDataAsset::OpenSceneDataJson() const {
  Engine::Debug::LogWarningFormat("Open file {0}", sceneDataPath);
  // The desktop's opener with an argument vector: no shell sees the path.
  std::string program = "xdg-open";
  // posix_spawnp wants writable char pointers, so the strings are local copies that outlive the
  // call.
  std::string argument = sceneDataPath;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    Engine::Debug::LogWarning("TestSceneDataAsset.OpenSceneDataJson(): xdg-open could not be started");
    return;
  }
  int status = 0;
  // WNOHANG returns at once, so the caller is not held up while the opener runs.
  waitpid(pid, &status, WNOHANG);
}

}  // namespace Orvanta
