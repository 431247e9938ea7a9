/*
 * Gives callers static access to one shared cache processor without their holding a reference to
 * it. The class stores nothing itself: a forwarding call asks cacheProcessor() afresh, so a
 * replaced processor takes effect from the next call on. Bulk operations also take key ranges
 * other than a vector of CacheKey; these are converted first and then follow the same path. A
 * retrieval may leave out the file name, which is then made from the key's URL.
 */
#pragma once
// The process-wide cache facade: every operation forwards to the current cache processor. On first
// use the default processor is installed; installing a processor stops every running download, so
// no download of the previous processor lands in the new one.
//
//   CacheManager::RetrieveEngineObjAsync<Engine::Texture2D>(key, "cover.jpg", component,
//       [](const Loaded<Engine::Texture2D>& texture) { ... }, [](const std::string& error) { ... });
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/net/CacheKey.hpp"
#include "foundation/net/CacheProcessorBase.hpp"
#include "foundation/net/FileDownloader.hpp"
#include "foundation/util/ZemkoLibUtility.hpp"

namespace ZemkoLib {

class CacheManager {
 public:
  template <class T>
  using FinishCallback = CacheProcessorBase::FinishCallback<T>;
  using ErrorCallback = CacheProcessorBase::ErrorCallback;
  using ParameterDict = CacheProcessorBase::ParameterDict;

  // Installs the processor, then stops every running download.
  static void SetCacheProcessor(std::shared_ptr<CacheProcessorBase> newProcessor);
  // Installs a new default processor.
  static void SetDefaultCacheProcessor();
  // Creates the default processor when none is set, which is also the case after
  // SetCacheProcessor(nullptr). That goes through SetCacheProcessor() and so stops running
  // downloads as well. The returned shared_ptr keeps the processor alive for the caller even if
  // another one is installed meanwhile.
  static std::shared_ptr<CacheProcessorBase> cacheProcessor();

  static void AddItem(const CacheKey& keyObj, const std::string& filePath) { cacheProcessor()->AddItem(keyObj, filePath); }
  static void RemoveItems(const std::vector<CacheKey>& keyObjs) { cacheProcessor()->RemoveItems(keyObjs); }
  // The constraint leaves a vector of CacheKey to the overload above, so the call inside ends
  // there instead of coming back here.
  template <class Range>
    requires(!std::is_same_v<std::decay_t<Range>, std::vector<CacheKey>>)
  static void RemoveItems(const Range& keyObjs) {
    RemoveItems(Keys(keyObjs));
  }
  static std::string GetDataRootPath() { return cacheProcessor()->dataRootFolder(); }
  static std::string GetCachedFilePath(const CacheKey& keyObj, bool withPrefix) {
    return cacheProcessor()->GetCachedFilePath(keyObj, withPrefix);
  }
  static void SetKeepMemoryCache(const std::vector<CacheKey>& includeKeys) {
    cacheProcessor()->SetKeepMemoryCache(includeKeys);
  }
  template <class Range>
    requires(!std::is_same_v<std::decay_t<Range>, std::vector<CacheKey>>)
  static void SetKeepMemoryCache(const Range& includeKeys) {
    SetKeepMemoryCache(Keys(includeKeys));
  }
  static void RemoveMemoryCache(const std::vector<CacheKey>& includeKeys) {
    cacheProcessor()->RemoveMemoryCache(includeKeys);
  }
  template <class Range>
    requires(!std::is_same_v<std::decay_t<Range>, std::vector<CacheKey>>)
  static void RemoveMemoryCache(const Range& includeKeys) {
    RemoveMemoryCache(Keys(includeKeys));
  }
  static void ClearAllMemoryCache(bool dontKeepCache) { cacheProcessor()->ClearAllMemoryCache(dontKeepCache); }
  static std::shared_ptr<FileDownloader> CacheContent(const CacheKey& keyObj, const std::string& fileName,
                                                      Engine::Component* context) {
    return cacheProcessor()->CacheContent(keyObj, fileName, context);
  }
  static std::string KeyToUrl(const CacheKey& keyObj) { return cacheProcessor()->KeyToUrl(keyObj); }

  template <class T>
  static void RetrieveEngineObjAsync(const CacheKey& keyObj, const std::string& fileName, Engine::Component* context,
                                     FinishCallback<T> finishCallback, ErrorCallback errorCallback,
                                     const ParameterDict* param = nullptr) {
    // The temporary shared_ptr lives until this call returns, so a callback that runs inside it
    // and installs another processor does not destroy the one still executing.
    cacheProcessor()->RetrieveEngineObjAsync<T>(keyObj, fileName, context, std::move(finishCallback),
                                                std::move(errorCallback), param);
  }
  // The same, stored under the file name made from the key's URL.
  template <class T>
  static void RetrieveEngineObjAsync(const CacheKey& keyObj, Engine::Component* context,
                                     FinishCallback<T> finishCallback, ErrorCallback errorCallback,
                                     const ParameterDict* param = nullptr) {
    // The processor decides which URL a key stands for, so it is asked first and the file name is
    // taken from its answer.
    RetrieveEngineObjAsync<T>(keyObj, ZemkoLibUtility::GetFileNameFromUrl(KeyToUrl(keyObj), false), context,
                              std::move(finishCallback), std::move(errorCallback), param);
  }

 private:
  template <class Range>
  static std::vector<CacheKey> Keys(const Range& keys) {
    std::vector<CacheKey> out;
    // Each element must be able to construct a CacheKey: a list of the strings "a" and "b" gives
    // two text keys in that order. Duplicates are kept, and a null char pointer becomes the key of
    // the empty text, not the null key.
    for (const auto& key : keys) out.emplace_back(key);
    return out;
  }
};

}  // namespace ZemkoLib
