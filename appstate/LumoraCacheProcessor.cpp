/*
 * Keeps the index of one project's cached media in memory and in step with its files on disk.
 * SetNewProject derives the paths and reads the index; AddItem, RemoveItems and GetCachedFilePath
 * then work on that list and ask for a save through SaveFileListSoon when it changes. A pending
 * save belongs to the current paths, so it has to be written before they are replaced or the
 * object goes away.
 */
#include "appstate/LumoraCacheProcessor.hpp"

#include <filesystem>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/json/Json.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/util/PlatformSpec.hpp"

namespace fs = std::filesystem;
using ZemkoLib::CacheKey;
using ZemkoLib::FileManager;

namespace Orvanta {

LumoraCacheProcessor::LumoraCacheProcessor(const std::string& projectName) { SetNewProject(projectName); }

// Done here and not left to the base destructor: by then the list and paths are destroyed and the
// overrides of this class can no longer be reached.
LumoraCacheProcessor::~LumoraCacheProcessor() { WritePendingSave(); }

void LumoraCacheProcessor::SetNewProject(const std::string& newName) {
  WritePendingSave();  // the index of the previous project
  projectName_ = newName;
  // The project name comes from the server: it names one folder below "Projects", never another.
  const fs::path root = fs::path(Engine::Application::persistentDataPath()) / PROJECTS_FOLDER_NAME /
                        ZemkoLib::SafeFileName(newName);
  dataRootFolder_ = root.string();
  contentListFilePath_ = (root / CONTENT_LIST_FILE_NAME).string();
  cacheContentFolder_ = (root / CONTENTS_FOLDER_NAME).string();
  std::error_code ec;
  // Creating the contents folder creates the project root above it as well. A failure is only
  // logged, and the index is still looked for.
  fs::create_directories(cacheContentFolder_, ec);
  if (ec) {
    Engine::Debug::LogErrorFormat("LumoraCacheProcessor.SetNewProject() cannot create the project folder. path={0}\r\nerror={1}",
                                  cacheContentFolder_, ec.message());
  }
  LoadFileList();
}

void LumoraCacheProcessor::LoadFileList() {
  contentList_.clear();
  WriteAllPendingSaves();
  if (!FileManager::ExistFile(contentListFilePath_, true)) return;
  // Parsed into a separate map, so an unreadable file leaves the list empty and not half filled.
  std::map<int, std::map<MediaQualityType, std::string>> stored;
  Engine::Json::ReadError error;
  if (!Engine::Json::Parse(FileManager::LoadFileText(contentListFilePath_), stored, &error)) {
    Engine::Debug::LogErrorFormat("LumoraCacheProcessor.LoadFileList() the cache index cannot be read, starting empty. path={0}\r\nerror={1}",
                                  contentListFilePath_, error.ToString());
    return;
  }
  contentList_.reserve(stored.size());
  bool dropped = false;
  for (auto& [id, files] : stored) {
    for (auto file = files.begin(); file != files.end();) {
      // An entry that resolves to an empty path is dropped. If one of two qualities of id 7 is
      // dropped, the id stays with the other; if both are, the id is not listed.
      file->second = ResolveEntryInFolder(cacheContentFolder_, file->second);
      dropped = dropped || file->second.empty();
      file = file->second.empty() ? files.erase(file) : std::next(file);
    }
    if (!files.empty()) contentList_.emplace(id, std::move(files));
  }
  if (dropped) SaveFileListSoon();
}

void LumoraCacheProcessor::SaveFileList() {
  // The copy into an ordered map writes the ids in ascending order, whatever the hash order of the
  // list.
  const std::map<int, std::map<MediaQualityType, std::string>> stored(contentList_.begin(), contentList_.end());
  try {
    FileManager::Save(Engine::Json::Write(stored), contentListFilePath_);
  } catch (const fs::filesystem_error& e) {
    Engine::Debug::LogErrorFormat("LumoraCacheProcessor.SaveFileList() the cache index cannot be saved. error={0}",
                                  e.what());
  }
}

std::int64_t LumoraCacheProcessor::ExpectedFileSize(const CacheKey& keyObj) const {
  return KeyToSource(keyObj).fileSize;
}

// The reference points into the key, so it must not be used after the key is gone.
const MediaSourceUrlStruct& LumoraCacheProcessor::KeyToSource(const CacheKey& keyObj) {
  const MediaSourceUrlStruct* source = keyObj.As<MediaSourceUrlStruct>();
  return source ? *source : MediaSourceUrlStruct::Empty;
}

std::string LumoraCacheProcessor::KeyToUrl(const CacheKey& keyObj) {
  if (const MediaSourceUrlStruct* source = keyObj.As<MediaSourceUrlStruct>()) return source->url;
  Engine::Debug::LogError("LumoraCacheProcessor.KeyToUrl: KeyObj is not the expect type!!");
  return keyObj.ToString();
}

// An empty record, a missing file or a path that does not resolve is ignored. An earlier entry for
// the same id and quality is replaced, but its file is not deleted here.
void LumoraCacheProcessor::AddItem(const CacheKey& keyObj, const std::string& filePath) {
  std::error_code ec;
  const MediaSourceUrlStruct& source = KeyToSource(keyObj);
  if (source.IsEmpty() || !fs::exists(filePath, ec)) return;
  const std::string inside = ResolveEntryInFolder(cacheContentFolder_, filePath);
  if (inside.empty()) return;
  contentList_[source.id][source.quality] = inside;
  SaveFileListSoon();
}

void LumoraCacheProcessor::RemoveItems(const std::vector<CacheKey>& keyObjs) {
  for (const CacheKey& key : keyObjs) {
    const MediaSourceUrlStruct& source = KeyToSource(key);
    if (source.IsEmpty()) continue;
    // Cancelled before the file is looked up and deleted, so that the download does not go on for
    // a removed item.
    ZemkoLib::FileDownloader::CancelDownload(key);
    // Without the prefix, since DeleteFile needs a plain path. The lookup may already have dropped
    // a stale entry; RemoveItems_ListItem then finds nothing and returns.
    const std::string path = GetCachedFilePath(key, false);
    if (!path.empty()) FileManager::DeleteFile(path);
    RemoveItems_ListItem(source);
  }
  SaveFileListSoon();
}

void LumoraCacheProcessor::RemoveItems_ListItem(const MediaSourceUrlStruct& source) {
  auto it = contentList_.find(source.id);
  if (it == contentList_.end()) return;
  it->second.erase(source.quality);
  if (it->second.empty()) contentList_.erase(it);
}

std::string LumoraCacheProcessor::GetCachedFilePath(const CacheKey& keyObj, bool withPrefix) {
  const MediaSourceUrlStruct& source = KeyToSource(keyObj);
  if (source.IsEmpty()) return {};
  auto it = contentList_.find(source.id);
  if (it == contentList_.end()) return {};
  auto file = it->second.find(source.quality);
  if (file == it->second.end()) return {};
  std::error_code ec;
  // A failed check counts as a missing file, so a mere lookup can shrink the index. The iterators
  // are invalid after the removal below and are not used again.
  if (fs::exists(file->second, ec)) return withPrefix ? ZemkoLib::PlatformSpec::fileProtocol() + file->second : file->second;
  RemoveItems_ListItem(source);
  SaveFileListSoon();
  return {};
}

}  // namespace Orvanta
