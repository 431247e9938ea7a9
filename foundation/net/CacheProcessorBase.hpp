#pragma once
// The base of every cache processor: retrieval of a key as a loaded object (from the memory cache,
// from the cached file, or after a download into the cache) and the memory cache of loaders. A
// concrete processor owns the index that maps keys to files and the folders.
//
// Index saves are coalesced: a change marks the index and it is written once, in the next frame,
// however many changes came before (so adding to a large index costs the same as to a small one).
// A concrete processor's destructor calls WritePendingSave(); a pending save is also written when
// the application quits.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "foundation/net/CacheKey.hpp"
#include "foundation/net/DataLoader.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/util/PlatformSpec.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace ZemkoLib {

class CacheProcessorBase {
 public:
  template <class T>
  using FinishCallback = DataLoader::FinishCallback<T>;
  using ErrorCallback = DataLoader::ErrorCallback;
  using ParameterDict = DataLoader::ParameterDict;

  CacheProcessorBase(const CacheProcessorBase&) = delete;
  CacheProcessorBase& operator=(const CacheProcessorBase&) = delete;
  virtual ~CacheProcessorBase();

  // The folder of the processor's state files.
  virtual const std::string& dataRootFolder() const = 0;
  // The folder that downloads go into.
  virtual const std::string& cacheContentFolder() const = 0;

  virtual void LoadFileList() = 0;
  // Writes the index now.
  virtual void SaveFileList() = 0;
  // Records the key's file; nothing when no file exists at the path.
  virtual void AddItem(const CacheKey& keyObj, const std::string& filePath) = 0;
  // Cancels the keys' downloads, deletes their cached files and drops their entries.
  virtual void RemoveItems(const std::vector<CacheKey>& keyObjs) = 0;
  // The cached file's absolute path (with the local file prefix when asked), or "" when the key is
  // not cached. An entry whose file is gone is dropped.
  virtual std::string GetCachedFilePath(const CacheKey& keyObj, bool withPrefix) = 0;
  // The URL the key stands for.
  virtual std::string KeyToUrl(const CacheKey& keyObj) = 0;

  // The key as a loaded T (texture, sprite, audio clip, text or bytes): from the memory cache, from
  // the cached file, or after downloading it into the cache as `fileName` in a task on `context`.
  // Calls one of the callbacks, once; neither when the context's object goes away meanwhile.
  template <class T>
  void RetrieveEngineObjAsync(const CacheKey& keyObj, const std::string& fileName, Engine::Component* context,
                              FinishCallback<T> finishCallback, ErrorCallback errorCallback,
                              const ParameterDict* param);

  // Downloads the key into the content folder (joining a running download; a finished stub for a
  // cached key); the file registers itself in the index when it has arrived.
  virtual std::shared_ptr<FileDownloader> CacheContent(const CacheKey& keyObj, const std::string& fileName,
                                                       Engine::Component* context);

  // Pins keys: their loaders survive partial clearing.
  virtual void SetKeepMemoryCache(const std::vector<CacheKey>& includeKeys);
  // Drops the loaders of the keys that are not pinned.
  virtual void RemoveMemoryCache(const std::vector<CacheKey>& includeKeys);
  // Drops every loader that is not pinned; with dontKeepCache every loader and every pin.
  virtual void ClearAllMemoryCache(bool dontKeepCache);

  // Writes the index now when a change has not been saved yet.
  void WritePendingSave();
  size_t memoryCacheCount() const { return cachedLoader.size(); }
  bool IsKeptInMemory(const CacheKey& keyObj) const { return keepInCache.contains(keyObj); }

 protected:
  CacheProcessorBase();

  // The index changed: it is saved once in the next frame.
  void SaveFileListSoon();
  // Writes the unsaved index of every processor and waits for the file writer, so that an index
  // file read next is current (a processor that is about to be replaced may still hold changes).
  static void WriteAllPendingSaves();
  // The size in bytes the key's file is known to have, 0 when unknown (the default); a download of
  // another size fails.
  virtual std::int64_t ExpectedFileSize(const CacheKey&) const { return 0; }
  // An index entry as an absolute path inside `folder` (a relative entry counts from there), or ""
  // with a warning for an entry that points anywhere else: an index is data, not a list of paths to
  // trust.
  static std::string ResolveEntryInFolder(const std::string& folder, const std::string& entry);
  // The name a download of the key is stored under; `fileName` as given by default.
  virtual std::string ContentFileName(const CacheKey& keyObj, const std::string& fileName);

  std::unordered_map<CacheKey, std::shared_ptr<DataLoader>, CacheKeyHash> cachedLoader;
  std::unordered_set<CacheKey, CacheKeyHash> keepInCache;

 private:
  // Serves the request from the memory cache or the cached file; false when the key is not cached.
  template <class T>
  bool RetrieveEngineObjAsync_CacheData(const CacheKey& keyObj, FinishCallback<T> finishCallback,
                                        ErrorCallback errorCallback, const ParameterDict* param);
  template <class T>
  static Engine::Task RetrieveEngineObjAsync_Internet(std::weak_ptr<CacheProcessorBase*> processor, CacheKey keyObj,
                                                      std::string fileName, Engine::Component* context,
                                                      FinishCallback<T> finishCallback, ErrorCallback errorCallback,
                                                      std::optional<ParameterDict> param);

  bool savePending_ = false;
  std::shared_ptr<CacheProcessorBase*> life_;  // weak copies find out whether the processor still exists
  Engine::Subscriptions quitHook_;
};

template <class T>
void CacheProcessorBase::RetrieveEngineObjAsync(const CacheKey& keyObj, const std::string& fileName,
                                                Engine::Component* context, FinishCallback<T> finishCallback,
                                                ErrorCallback errorCallback, const ParameterDict* param) {
  if (!ZemkoLibUtility::IsUrlValid(KeyToUrl(keyObj))) {
    if (errorCallback) errorCallback("url is not valid");
    return;
  }
  if (RetrieveEngineObjAsync_CacheData<T>(keyObj, finishCallback, errorCallback, param)) return;
  if (!context) {
    Engine::Debug::LogError("CacheProcessorBase.RetrieveEngineObjAsync() no context for the download.");
    if (errorCallback) errorCallback("RetrieveEngineObjAsync_Internet() failed.");
    return;
  }
  std::optional<ParameterDict> options;
  if (param) options = *param;
  context->StartTask(RetrieveEngineObjAsync_Internet<T>(life_, keyObj, fileName, context, std::move(finishCallback),
                                                        std::move(errorCallback), std::move(options)));
}

template <class T>
bool CacheProcessorBase::RetrieveEngineObjAsync_CacheData(const CacheKey& keyObj, FinishCallback<T> finishCallback,
                                                          ErrorCallback errorCallback, const ParameterDict* param) {
  if (auto it = cachedLoader.find(keyObj); it != cachedLoader.end()) {
    const std::shared_ptr<DataLoader>& loader = it->second;
    if (loader->success()) {
      if (finishCallback) finishCallback(loader->GetLoadedData<T>());
      return true;
    }
    // A loader that failed (also one that is reporting its failure right now) is replaced below.
    if (!loader->HasError() && loader->errorMessage().empty()) {
      loader->AddCallback<T>(std::move(finishCallback), std::move(errorCallback));
      return true;
    }
  }
  const std::string url = KeyToUrl(keyObj);
  const std::string& localPrefix = PlatformSpec::fileProtocol();
  std::string source;
  if (!localPrefix.empty() && url.find(localPrefix) != std::string::npos) {
    source = url;
  } else {
    source = GetCachedFilePath(keyObj, true);
    if (source.empty()) return false;
  }
  cachedLoader.insert_or_assign(
      keyObj, DataLoader::Create<T>(std::move(source), std::move(finishCallback), std::move(errorCallback), param));
  return true;
}

template <class T>
Engine::Task CacheProcessorBase::RetrieveEngineObjAsync_Internet(std::weak_ptr<CacheProcessorBase*> processor,
                                                                 CacheKey keyObj, std::string fileName,
                                                                 Engine::Component* context,
                                                                 FinishCallback<T> finishCallback,
                                                                 ErrorCallback errorCallback,
                                                                 std::optional<ParameterDict> param) {
  std::shared_ptr<FileDownloader> downloader;
  if (auto self = processor.lock()) downloader = (*self)->CacheContent(keyObj, fileName, context);
  if (!downloader) co_return;
  co_await Engine::NextFrame();
  while (!downloader->finished()) co_await Engine::NextFrame();

  auto self = processor.lock();
  // A download that arrived serves from the cached file; a file that vanished since is a failure too.
  if (!self || !downloader->success() ||
      !(*self)->RetrieveEngineObjAsync_CacheData<T>(keyObj, finishCallback, errorCallback, param ? &*param : nullptr)) {
    if (errorCallback) errorCallback("RetrieveEngineObjAsync_Internet() failed.");
  }
}

}  // namespace ZemkoLib
