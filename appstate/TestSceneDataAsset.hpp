#pragma once
// The stored description of one scene that lets a media scene run alone, on local files: the scene
// file (one SceneDataModel as JSON), the main medium and further media with local file paths, the
// start position and autoplay. The media scene takes it when it runs without the application
// object; a JSON file of this shape is what `orvanta-player --test-scene FILE` reads.
//
//   {"sceneDataPath": "scene.json", "startPosMS": 0, "autoPlay": true,
//    "mainSourceData": {"id": 5, "sourceType": "image", "viewType": "sphere", "stereoType": "none",
//                       "uri": "media/garden.jpg", "customDataKey": [], "customDataValue": []},
//    "sourceDataCollection": []}
#include <optional>
#include <string>
#include <vector>

#include "content/MediaQualityType.hpp"
#include "content/MediaSourceData.hpp"
#include "content/MediaSourceUrlStruct.hpp"
#include "content/SceneDataModel.hpp"
#include "engine/json/Json.hpp"

namespace Orvanta {

struct TestSceneDataAsset {
  struct SourceData {
    int id = 0;
    MediaSourceType sourceType = MediaSourceType::image;
    MediaViewType viewType = MediaViewType::sphere;
    MediaStereoType stereoType = MediaStereoType::none;
    std::string uri;  // local file path
    std::vector<std::string> customDataKey;
    std::vector<std::string> customDataValue;

    // The medium with a "file://" raw URL to uri and the view parameters of the pairs of keys and
    // values at equal positions.
    MediaSourceData CreateMediaSourceData() const;
  };

  std::string sceneDataPath;
  SourceData mainSourceData;
  std::vector<SourceData> sourceDataCollection;
  int startPosMS = 0;
  bool autoPlay = true;

  // Reads the description; relative paths (the scene file and every uri) are taken from the file's
  // folder. None, with a log line, when the file is missing or malformed.
  static std::optional<TestSceneDataAsset> LoadFromFile(const std::string& path);

  // Loads the theme and feature assets, clears the active catalogue and adds the main and the further
  // media to it. False, with a log line, without an active catalogue.
  bool InitTestProcess() const;
  // The scene of the scene file; none, with a log line, when it cannot be read.
  std::optional<SceneDataModel> GetSceneDataModel() const;
  // The active catalogue's raw file record of the main medium.
  MediaSourceUrlStruct GetMediaSourceUrl() const;
  // Opens the scene file with the desktop's default program.
  void OpenSceneDataJson() const;
};
ORV_JSON_OBJECT(TestSceneDataAsset::SourceData, id, sourceType, viewType, stereoType, uri, customDataKey,
                customDataValue)
ORV_JSON_OBJECT(TestSceneDataAsset, sceneDataPath, mainSourceData, sourceDataCollection, startPosMS, autoPlay)

}  // namespace Orvanta
