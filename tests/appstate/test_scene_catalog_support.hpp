#pragma once
// Small catalogues for the scene-catalogue tests: scenes that need media files (one raw file per
// media id, "http://cdn.test/m{id}" unless a document gives another URL) and root documents built
// from them as the conversion would hand them over.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/ConvertedRootDataModel.hpp"
#include "content/MediaSourceData.hpp"
#include "content/SceneDataModel.hpp"
#include "appstate/SceneDataManagerBase.hpp"

namespace OrvantaTest {

struct SceneShape {
  int id = 0;
  std::vector<int> media;
  std::vector<int> links = {};
};

struct DocShape {
  int start = 1;
  std::vector<SceneShape> scenes;
  std::vector<int> unlistedMedia = {};      // media ids the document no longer lists
  std::map<int, std::string> urls = {};     // media id -> URL other than the default
  std::map<int, std::int64_t> sizes = {};   // media id -> bytes other than the default
  std::string urlBase = "http://cdn.test";  // default URLs are urlBase + "/m{id}"
};

inline constexpr std::int64_t DefaultFileSize = 1024 * 1024;  // 1 MB

inline std::string MediaUrl(const DocShape& doc, int mediaId) {
  const auto it = doc.urls.find(mediaId);
  return it != doc.urls.end() ? it->second : doc.urlBase + "/m" + std::to_string(mediaId);
}

inline Orvanta::SceneDataModel MakeScene(const SceneShape& shape) {
  Orvanta::SceneDataModel scene(shape.id, "Scene " + std::to_string(shape.id));
  scene.version = 1;
  scene.mediaSourceId = shape.media.empty() ? 0 : shape.media.front();
  for (const int mediaId : shape.media) scene.AddRequireResource(mediaId, Orvanta::MediaQualityType::raw);
  for (const int linked : shape.links) scene.linkedScenes.insert(linked);
  return scene;
}

inline Orvanta::MediaSourceData MakeMedia(const DocShape& doc, int mediaId) {
  Orvanta::MediaSourceData media(mediaId, Orvanta::MediaSourceType::image, "m" + std::to_string(mediaId) + ".jpg",
                                 Orvanta::MediaViewType::sphere, Orvanta::MediaStereoType::none);
  media.urls[Orvanta::MediaQualityType::raw] = MediaUrl(doc, mediaId);
  const auto size = doc.sizes.find(mediaId);
  media.fileSizes[Orvanta::MediaQualityType::raw] = size != doc.sizes.end() ? size->second : DefaultFileSize;
  return media;
}

inline Orvanta::ConvertedRootDataModel MakeDoc(const DocShape& doc) {
  Orvanta::ConvertedRootDataModel converted;
  converted.startSceneId = doc.start;
  for (const SceneShape& shape : doc.scenes) {
    converted.sceneDataList.push_back(MakeScene(shape));
    for (const int mediaId : shape.media) converted.mediaSourceDict.insert_or_assign(mediaId, MakeMedia(doc, mediaId));
  }
  for (const int mediaId : doc.unlistedMedia) converted.mediaSourceDeleteSet.insert(mediaId);
  return converted;
}

inline std::vector<int> Ids(const Orvanta::SceneDataDict& dict) {
  std::vector<int> ids;
  for (const auto& [id, model] : dict) ids.push_back(id);
  return ids;
}

inline std::set<int> DownloadedFlags(const Orvanta::SceneDataManagerBase& catalogue) {
  std::set<int> ids;
  for (const auto& [id, model] : catalogue.sceneDataDict()) {
    if (model->userDownloaded) ids.insert(id);
  }
  return ids;
}

}  // namespace OrvantaTest
