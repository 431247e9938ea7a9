#pragma once
// The cache outside a project: files in "TOLV_CACHE" of the persistent data folder, keyed by URL
// text, with the index "CachedList.json" ({"urlToFileDict": {URL: absolute path}}) in the data
// folder itself. Two URLs whose file names would be the same get different files.
#include <map>
#include <string>
#include <unordered_map>

#include <tsl/ordered_map.h>

#include "engine/json/Json.hpp"
#include "foundation/net/CacheProcessorBase.hpp"

namespace ZemkoLib {

// The stored form of the default index.
struct CacheFile {
  tsl::ordered_map<std::string, std::string> urlToFileDict;  // in the order the files were added
};
ORV_JSON_OBJECT(CacheFile, urlToFileDict)

class CacheProcessorBaseDefault final : public CacheProcessorBase {
 public:
  static constexpr const char* NAME_FILE_CACHELIST = "CachedList.json";
  static constexpr const char* NAME_FOLDER_CACHE = "TOLV_CACHE";

  CacheProcessorBaseDefault();
  ~CacheProcessorBaseDefault() override;

  const std::string& dataRootFolder() const override { return dataRootFolder_; }
  const std::string& cacheContentFolder() const override { return cacheContentFolder_; }
  const std::string& cacheIndexFileFullPath() const { return cacheIndexFileFullPath_; }

  void LoadFileList() override;
  void SaveFileList() override;
  void AddItem(const CacheKey& keyObj, const std::string& filePath) override;
  void RemoveItems(const std::vector<CacheKey>& keyObjs) override;
  std::string GetCachedFilePath(const CacheKey& keyObj, bool withPrefix) override;
  // The key itself when it is a text, else its text form.
  std::string KeyToUrl(const CacheKey& keyObj) override;

 protected:
  // A safe name inside the cache folder that no other URL uses; the URL's last segment when none is
  // given.
  std::string ContentFileName(const CacheKey& keyObj, const std::string& fileName) override;

 private:
  void SetEntry(const std::string& url, const std::string& filePath);
  void EraseEntry(const std::string& url);
  bool IsUsedByOtherUrl(const std::string& filePath, const CacheKey& keyObj, const std::string& url) const;

  std::string dataRootFolder_;
  std::string cacheContentFolder_;
  std::string cacheIndexFileFullPath_;
  tsl::ordered_map<std::string, std::string> urlToFileDict_;
  std::unordered_map<std::string, std::string> fileToUrl_;  // the index reversed
};

}  // namespace ZemkoLib
