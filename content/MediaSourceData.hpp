#pragma once
// One media file of a project: its kind, projection and a URL (and size) per quality.
#include "content/MediaQualityType.hpp"
#include "content/MediaSourceUrlStruct.hpp"
#include "content/OrderedContainers.hpp"
#include "engine/DateTime.hpp"
#include "engine/json/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orvanta {

// The keys of MediaSourceData::viewParameter, by name.
enum class MediaViewTypeParameter { xAngle, yAngle, cubeLayout };
ORV_JSON_ENUM(MediaViewTypeParameter, xAngle, yAngle, cubeLayout)

class MediaSourceData {
 public:
  using ViewParameters = OrderedMap<std::string, std::string>;

  int id = 0;  // 0 never names a medium
  std::string name;  // the server's file name with every "." replaced by "_"
  Engine::DateTime createDate;
  MediaSourceType sourceType = MediaSourceType::audio;
  std::string sourceSubType;  // the server's file type; "fbx" marks a 3D model
  MediaViewType viewType = MediaViewType::none;
  MediaStereoType stereoType = MediaStereoType::none;
  std::optional<ViewParameters> viewParameter;  // present for sphere and cube views
  OrderedMap<MediaQualityType, std::string> urls;
  OrderedMap<MediaQualityType, std::int64_t> fileSizes;  // bytes, where known

  MediaSourceData() = default;
  MediaSourceData(int id, MediaSourceType sourceType, const std::string& fileName, MediaViewType viewType,
                  MediaStereoType stereoType);
  MediaSourceData(int id, MediaSourceType sourceType, const std::string& fileName, Engine::DateTime createDate,
                  std::string fileSubType, MediaViewType viewType, MediaStereoType stereoType);

  // Whether urls holds the quality (its URL may be empty).
  bool HasQuality(MediaQualityType qualityType) const { return urls.contains(qualityType); }
  // Whether urls holds the quality with a non-empty URL.
  bool IsOffered(MediaQualityType qualityType) const;

  // "{id}_{quality}_{name}{extension}": ".fbx" for 3D models, ".mp4" for a video in a resolution
  // quality, else no extension.
  std::string GetFileName(MediaQualityType targetQuality) const;
  // Empty when urls lacks the quality.
  MediaSourceUrlStruct GetUrlStruct(MediaQualityType targetQuality) const;
  // The url struct of every quality in urls (empty URLs included), from the pool of url sets.
  MediaSourceUrlSet GetAllSourceKeys() const;
  // The url structs of the requested qualities offered with a URL, in the order asked; when there is
  // none, the raw file if it has a URL. May be empty. The set comes from the pool of url sets.
  MediaSourceUrlSet GetAppropriateURLGroup(const std::vector<MediaQualityType>& qualityTypes) const;
  // The wanted quality when offered, else the quality MediaQualityHelperService chooses.
  MediaSourceUrlStruct GetAppropriateURL(MediaQualityType customQuality) const;

  bool operator==(const MediaSourceData&) const = default;
};
ORV_JSON_OBJECT(MediaSourceData, id, name, createDate, sourceType, sourceSubType, viewType, stereoType, viewParameter,
                urls, fileSizes)

// Media sources by id, in the order they were added.
using MediaSourceDict = OrderedMap<int, MediaSourceData>;

}  // namespace Orvanta
