/*
 * Keeps the cache index as two maps, URL to file path and file path back to URL, and saves the
 * first as JSON. Paths from the index file and from AddItem() must pass ResolveEntryInFolder()
 * before SetEntry() stores them. SetEntry() and EraseEntry() change both maps together, while
 * their callers schedule the save. The reverse map is rebuilt on loading and lets
 * ContentFileName() see that a file name already belongs to another URL.
 */
#include "foundation/net/CacheProcessorBaseDefault.hpp"

#include <cstdint>
#include <filesystem>

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "foundation/io/FileManager.hpp"

namespace fs = std::filesystem;

namespace ZemkoLib {


CacheProcessorBaseDefault::CacheProcessorBaseDefault() {
  Engine::Debug::Log("CacheProcessorDefault.ctor() Create CacheProcessorDefault.");
  dataRootFolder_ = Engine::Application::persistentDataPath();
  cacheContentFolder_ = (fs::path(dataRootFolder_) / NAME_FOLDER_CACHE).string();
  // Needs cacheContentFolder_ to be set already, since each loaded entry is checked against it.
  LoadFileList();
}

// The last moment at which a pending save still reaches this class's SaveFileList() and its maps;
// the base destructor would be too late.
CacheProcessorBaseDefault::~CacheProcessorBaseDefault() { WritePendingSave(); }

void CacheProcessorBaseDefault::LoadFileList() {
  cacheIndexFileFullPath_ = (fs::path(Engine::Application::persistentDataPath()) / NAME_FILE_CACHELIST).string();
  urlToFileDict_.clear();
  fileToUrl_.clear();
  WriteAllPendingSaves();
  if (!FileManager::ExistFile(cacheIndexFileFullPath_, true)) return;
  CacheFile file;
  Engine::Json::ReadError error;
  if (!Engine::Json::Parse(FileManager::LoadFileText(cacheIndexFileFullPath_), file, &error)) {
    Engine::Debug::LogErrorFormat("CacheProcessorDefault.LoadFileList() the cache index cannot be read, starting empty. path={0}\r\nerror={1}",
                                  cacheIndexFileFullPath_, error.ToString());
    return;
  }
  bool dropped = false;
  for (auto& [url, path] : file.urlToFileDict) {
    const std::string inside = ResolveEntryInFolder(cacheContentFolder_, path);
    if (inside.empty()) {
      dropped = true;
      continue;
    }
    // Stores the resolved path, so a relative entry such as a.jpg is held from here on as a path
    // inside the content folder, the form that the later lookups by path compare with.
    SetEntry(url, inside);
  }
  if (dropped) SaveFileListSoon();
}

void CacheProcessorBaseDefault::SaveFileList() {
  CacheFile file;
  file.urlToFileDict = urlToFileDict_;
  try {
    // A filesystem_error thrown here ends in the log. The maps keep their entries, and the next
    // change schedules another write.
    FileManager::Save(Engine::Json::Write(file), cacheIndexFileFullPath_);
  } catch (const fs::filesystem_error& e) {
    Engine::Debug::LogErrorFormat("CacheProcessorDefault.SaveFileList() the cache index cannot be saved. error={0}",
                                  e.what());
  }
}

std::string CacheProcessorBaseDefault::KeyToUrl(const CacheKey& keyObj) {
  if (const std::string* text = keyObj.AsText()) return *text;
  return keyObj.ToString();
}

void CacheProcessorBaseDefault::AddItem(const CacheKey& keyObj, const std::string& filePath) {
  std::error_code ec;
  if (!fs::exists(filePath, ec)) return;
  const std::string url = KeyToUrl(keyObj);
  if (!ZemkoLibUtility::IsUrlValid(url)) return;
  const std::string inside = ResolveEntryInFolder(cacheContentFolder_, filePath);
  if (inside.empty()) return;
  SetEntry(url, inside);
  SaveFileListSoon();
}

void CacheProcessorBaseDefault::RemoveItems(const std::vector<CacheKey>& keyObjs) {
  for (const CacheKey& key : keyObjs) {
    // Comes before the lookup because a key that is still downloading may have no entry yet and
    // would be skipped below.
    FileDownloader::CancelDownload(key);
    const std::string path = GetCachedFilePath(key, false);
    if (path.empty()) continue;
    FileManager::DeleteFile(path);
    EraseEntry(KeyToUrl(key));
  }
  SaveFileListSoon();
}

std::string CacheProcessorBaseDefault::GetCachedFilePath(const CacheKey& keyObj, bool withPrefix) {
  const std::string url = KeyToUrl(keyObj);
  auto it = url.empty() ? urlToFileDict_.end() : urlToFileDict_.find(url);
  if (it == urlToFileDict_.end()) return {};
  std::error_code ec;
  // An error during the check counts as a missing file, so the entry is dropped then as well.
  if (fs::exists(it->second, ec)) return withPrefix ? PlatformSpec::fileProtocol() + it->second : it->second;
  EraseEntry(url);
  SaveFileListSoon();
  return {};
}

std::string CacheProcessorBaseDefault::ContentFileName(const CacheKey& keyObj, const std::string& fileName) {
  const std::string url = KeyToUrl(keyObj);
  const std::string name = SafeFileName(fileName.empty() ? ZemkoLibUtility::GetFileNameFromUrl(url, false) : fileName);
  // A name is kept when it is free or already belongs to this URL, so a repeated download reuses
  // its file. If cover.jpg belongs to another URL, the result is cover_, the digest of this URL,
  // then .jpg.
  if (!IsUsedByOtherUrl((fs::path(cacheContentFolder_) / name).string(), keyObj, url)) return name;
  const fs::path plain(name);
  return plain.stem().string() + "_" + NameDigest(url) + plain.extension().string();
}

bool CacheProcessorBaseDefault::IsUsedByOtherUrl(const std::string& filePath, const CacheKey& keyObj,
                                                 const std::string& url) const {
  if (auto it = fileToUrl_.find(filePath); it != fileToUrl_.end() && it->second != url) return true;
  // A running download is not in the index yet, so its target path has to be asked for separately;
  // otherwise two keys could write to the same file.
  const CacheKey* running = FileDownloader::RunningDownloadOf(filePath);
  return running && !(*running == keyObj);
}

void CacheProcessorBaseDefault::SetEntry(const std::string& url, const std::string& filePath) {
  // Removes the old path from the reverse map too, and is needed because emplace() leaves an
  // existing entry unchanged.
  if (urlToFileDict_.contains(url)) EraseEntry(url);
  urlToFileDict_.emplace(url, filePath);
  fileToUrl_.insert_or_assign(filePath, url);
}

void CacheProcessorBaseDefault::EraseEntry(const std::string& url) {
  auto it = urlToFileDict_.find(url);
  if (it == urlToFileDict_.end()) return;
  // Two URLs can point to one file, and the reverse map then names the one set last. If A and then
  // B were set to x.jpg, erasing A must leave the reverse entry of B. This step also has to
  // precede the erase below, which invalidates the iterator it reads.
  if (auto reverse = fileToUrl_.find(it->second); reverse != fileToUrl_.end() && reverse->second == url) {
    fileToUrl_.erase(reverse);
  }
  urlToFileDict_.erase(it);
}

}  // namespace ZemkoLib
