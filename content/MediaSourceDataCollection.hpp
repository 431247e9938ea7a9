#pragma once
// "MediaSourceList.json" under the project's data root: every media source of the project by id.
#include "content/MediaSourceData.hpp"
#include "content/SavableData.hpp"
#include "engine/json/Json.hpp"

#include <string>

namespace Orvanta {

class MediaSourceDataCollection : public SavableData<MediaSourceDataCollection> {
 public:
  static constexpr const char* FILE_NAME = "MediaSourceList.json";

  MediaSourceDict dataDict;

  // The file under the project's data root (ProjectDataRoot).
  std::string filePath() const override;

  bool operator==(const MediaSourceDataCollection&) const = default;
};
ORV_JSON_OBJECT(MediaSourceDataCollection, dataDict)

}  // namespace Orvanta
