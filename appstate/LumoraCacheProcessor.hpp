#pragma once
// The cache of one project: the folder "Projects/<project name>" of the persistent data folder holds
// the project's files (its data root), the cache index "CachedList.json" (media id -> quality ->
// absolute file path) and the cached media in "Contents". Keys are MediaSourceUrlStruct records;
// the index is looked up by id and quality, so a record whose URL changed still finds its file.
#include <map>
#include <string>
#include <unordered_map>

#include "content/MediaSourceUrlStruct.hpp"
#include "foundation/net/CacheProcessorBase.hpp"

namespace Orvanta {

class LumoraCacheProcessor final : public ZemkoLib::CacheProcessorBase {
 public:
  static constexpr const char* CONTENT_LIST_FILE_NAME = "CachedList.json";
  static constexpr const char* PROJECTS_FOLDER_NAME = "Projects";
  static constexpr const char* CONTENTS_FOLDER_NAME = "Contents";

  // media id -> quality -> absolute file path
  using ContentList = std::unordered_map<int, std::map<MediaQualityType, std::string>>;

  explicit LumoraCacheProcessor(const std::string& projectName);
  ~LumoraCacheProcessor() override;

  // Switches to the project's folders (creating them) and reads its index.
  void SetNewProject(const std::string& newName);
  const std::string& projectName() const { return projectName_; }
  const std::string& contentListFilePath() const { return contentListFilePath_; }
  const ContentList& contentList() const { return contentList_; }

  const std::string& dataRootFolder() const override { return dataRootFolder_; }
  const std::string& cacheContentFolder() const override { return cacheContentFolder_; }
  void LoadFileList() override;
  void SaveFileList() override;
  void AddItem(const ZemkoLib::CacheKey& keyObj, const std::string& filePath) override;
  void RemoveItems(const std::vector<ZemkoLib::CacheKey>& keyObjs) override;
  std::string GetCachedFilePath(const ZemkoLib::CacheKey& keyObj, bool withPrefix) override;
  // The record's URL; a key of another type is logged and gives its text form.
  std::string KeyToUrl(const ZemkoLib::CacheKey& keyObj) override;

  // The key's record, or MediaSourceUrlStruct::Empty for a key of another type.
  static const MediaSourceUrlStruct& KeyToSource(const ZemkoLib::CacheKey& keyObj);

 protected:
  // The record's size, which the project's document announced.
  std::int64_t ExpectedFileSize(const ZemkoLib::CacheKey& keyObj) const override;

 private:
  // Drops the record's entry (and its media id once no quality is left); does not save.
  void RemoveItems_ListItem(const MediaSourceUrlStruct& source);

  std::string projectName_;
  std::string dataRootFolder_;
  std::string cacheContentFolder_;
  std::string contentListFilePath_;
  ContentList contentList_;
};

}  // namespace Orvanta
