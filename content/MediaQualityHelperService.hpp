#pragma once
// Which quality of a medium to use when the wanted one is not offered.
#include "content/MediaQualityType.hpp"

#include <array>

namespace Orvanta {

class MediaSourceData;
enum class HotspotType;

class MediaQualityHelperService {
 public:
  // The resolution qualities from best to lowest.
  static constexpr std::array<MediaQualityType, 7> resQualityOrderAll{
      MediaQualityType::raw,  MediaQualityType::resOrigin, MediaQualityType::res4k, MediaQualityType::res3k,
      MediaQualityType::res2k, MediaQualityType::resFullHD, MediaQualityType::resHD};
  static constexpr const std::array<MediaQualityType, 7>& resQualityOrderVideo = resQualityOrderAll;

  // The audio file type this device plays: MP3 on mobile platforms, Ogg elsewhere (fixed at first use).
  static MediaQualityType deviceAudioQuality();

  // By the kind of the medium: images, videos and audio by their rules below, anything else raw.
  static MediaQualityType GetQuality(const MediaSourceData& mediaSource, MediaQualityType maxQualiType);
  static MediaQualityType GetQuality_Image(const MediaSourceData& mediaSource, MediaQualityType maxQualiType);
  static MediaQualityType GetQuality_Video(const MediaSourceData& mediaSource, MediaQualityType maxQualiType);
  // Without a medium: the device's audio type.
  static MediaQualityType GetQuality_Audio(const MediaSourceData* mediaSource = nullptr);

  // The first resolution quality of the collection, in its own order; raw when it holds none.
  template <class Collection>
  static MediaQualityType GetResQualityIntersect(const Collection& qualityCol) {
    for (MediaQualityType quality : qualityCol) {
      if (IsResolutionQuality(quality)) return quality;
    }
    return MediaQualityType::raw;
  }

  // The quality a hotspot wants for its content: image boxes full HD, video boxes HD, others raw.
  static MediaQualityType GetTargetQuality_Hotspot(HotspotType keyWord, int sizeX, int sizeY, float distance);

  static bool IsResolutionQuality(MediaQualityType quality) {
    return quality == MediaQualityType::raw ||
           (quality >= MediaQualityType::resOrigin && quality <= MediaQualityType::resHD);
  }
};

}  // namespace Orvanta
