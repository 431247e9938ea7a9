/*
 * Implements what does not depend on how a processor stores its index: delayed saving, the check
 * of index paths, the start of downloads and the clearing of the memory cache. A change sets a
 * flag and enters the processor in a shared set. The posted call, the quit hook or an explicit
 * flush, whichever comes first, then writes the index through the virtual SaveFileList(), and the
 * others find nothing left to do.
 */
#include "foundation/net/CacheProcessorBase.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/Application.hpp"
#include "engine/Loop.hpp"
#include "engine/Log.hpp"
#include "foundation/io/FileManager.hpp"

namespace ZemkoLib {

namespace {
// Processors whose index has changes not yet saved.
std::unordered_set<CacheProcessorBase*>& Unsaved() {
  static std::unordered_set<CacheProcessorBase*> processors;
  return processors;
}
}  // namespace

CacheProcessorBase::CacheProcessorBase() : life_(std::make_shared<CacheProcessorBase*>(this)) {
  quitHook_.Add(Engine::Application::quitting(), [this] { WritePendingSave(); });
}

// Without this, WriteAllPendingSaves() would call through a dangling pointer. Nothing can be saved
// here any more, because the derived SaveFileList() is already gone.
CacheProcessorBase::~CacheProcessorBase() { Unsaved().erase(this); }

void CacheProcessorBase::SaveFileListSoon() {
  // With a save already posted, further changes ride along: 100 added files in a row cost one
  // posted call and one write.
  if (savePending_) return;
  savePending_ = true;
  Unsaved().insert(this);
  Engine::Loop::PostToMainThread([processor = std::weak_ptr<CacheProcessorBase*>(life_)] {
    if (auto self = processor.lock()) (*self)->WritePendingSave();
  });
}

void CacheProcessorBase::WritePendingSave() {
  if (!savePending_) return;
  // Cleared before the write, so that a change made during SaveFileList() posts a new save instead
  // of being taken for saved.
  savePending_ = false;
  Unsaved().erase(this);
  SaveFileList();
}

void CacheProcessorBase::WriteAllPendingSaves() {
  // Iterates over a copy because WritePendingSave() erases the processor from the set.
  const std::vector<CacheProcessorBase*> processors(Unsaved().begin(), Unsaved().end());
  for (CacheProcessorBase* processor : processors) processor->WritePendingSave();
  FileManager::Flush();
}

std::string CacheProcessorBase::ResolveEntryInFolder(const std::string& folder, const std::string& entry) {
  namespace fs = std::filesystem;
  if (!entry.empty() && !folder.empty()) {
    fs::path path(entry);
    if (path.is_relative()) path = fs::path(folder) / path;
    path = path.lexically_normal();
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::path(folder), ec);
    const fs::path real = ec ? fs::path() : fs::weakly_canonical(path, ec);
    // A folder given with a trailing separator ends in an empty component, which would match no
    // component of a real path.
    if (!ec && base.filename().empty()) base = base.parent_path();
    if (!ec) {
      const auto [inBase, inReal] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
      // Compares whole components of the resolved paths, so links leading out of the folder are
      // refused too. For /data/cache, the path /data/cache/a.jpg passes, /data/cache2/a.jpg
      // differs at the last folder, and /data/cache itself fails because nothing follows the
      // folder.
      if (inBase == base.end() && inReal != real.end()) return path.string();
    }
  }
  Engine::Debug::LogWarningFormat("CacheProcessorBase: a cache entry outside the cache folder is dropped. folder={0} entry={1}",
                                  folder, entry);
  return {};
}

std::string CacheProcessorBase::ContentFileName(const CacheKey&, const std::string& fileName) { return fileName; }

std::shared_ptr<FileDownloader> CacheProcessorBase::CacheContent(const CacheKey& keyObj, const std::string& fileName,
                                                                 Engine::Component* context) {
  auto downloader = FileDownloader::CreateFileDownloader(keyObj, KeyToUrl(keyObj), cacheContentFolder(),
                                                         ContentFileName(keyObj, fileName), context, false, true);
  if (downloader && !downloader->finished()) downloader->ExpectSize(ExpectedFileSize(keyObj));
  return downloader;
}

void CacheProcessorBase::SetKeepMemoryCache(const std::vector<CacheKey>& includeKeys) {
  // Pins add up over calls; they are not replaced by the new list. A key can be pinned before it
  // has a loader.
  keepInCache.insert(includeKeys.begin(), includeKeys.end());
}

void CacheProcessorBase::RemoveMemoryCache(const std::vector<CacheKey>& includeKeys) {
  for (const CacheKey& key : includeKeys) {
    if (!keepInCache.contains(key)) cachedLoader.erase(key);
  }
}

void CacheProcessorBase::ClearAllMemoryCache(bool dontKeepCache) {
  if (dontKeepCache) {
    cachedLoader.clear();
    keepInCache.clear();
    return;
  }
  std::erase_if(cachedLoader, [this](const auto& entry) { return !keepInCache.contains(entry.first); });
}

}  // namespace ZemkoLib
