/*
 * Picks a quality for a medium when the wanted one may be missing. GetQuality branches on the kind
 * of medium: images step up to a higher resolution or go to raw, videos search downwards and then
 * upwards, and audio follows the device's file type. All three paths can end in raw without
 * checking that raw has a URL, so callers must be ready for a result with no file behind it.
 */
#include "content/MediaQualityHelperService.hpp"

#include "content/EnumName.hpp"
#include "content/HotspotData.hpp"
#include "content/MediaSourceData.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"

#include <algorithm>

namespace Orvanta {

MediaQualityType MediaQualityHelperService::deviceAudioQuality() {
  static const MediaQualityType quality =
      Engine::Application::isMobilePlatform() ? MediaQualityType::typeMp3 : MediaQualityType::typeOgg;
  return quality;
}

MediaQualityType MediaQualityHelperService::GetQuality(const MediaSourceData& mediaSource,
                                                       MediaQualityType maxQualiType) {
  switch (mediaSource.sourceType) {
    case MediaSourceType::image:
      return GetQuality_Image(mediaSource, maxQualiType);
    case MediaSourceType::video:
      return GetQuality_Video(mediaSource, maxQualiType);
    case MediaSourceType::audio:
      return GetQuality_Audio(&mediaSource);
    default:
      return MediaQualityType::raw;
  }
}

MediaQualityType MediaQualityHelperService::GetQuality_Image(const MediaSourceData& mediaSource,
                                                             MediaQualityType maxQualiType) {
  using Q = MediaQualityType;
  Q wanted = maxQualiType;
  // A 4k image does not fit a device whose texture limit is below 4096: with a limit of 2048,
  // res4k becomes res2k even when the 4k file is offered.
  if (wanted == Q::res4k && Engine::Application::profile().maxTextureSize < 4096) wanted = Q::res2k;
  if (mediaSource.IsOffered(wanted)) return wanted;

  Q fallback = Q::raw;
  // Image fallbacks go upwards or to raw. Wanted resHD with just res2k and raw present gives
  // res2k; wanted res2k (or a lowered res4k) that is not offered gives raw.
  switch (wanted) {
    case Q::resHD:
      fallback = mediaSource.HasQuality(Q::resFullHD) ? Q::resFullHD
                 : mediaSource.HasQuality(Q::res2k)   ? Q::res2k
                                                      : Q::resHD;
      break;
    case Q::resFullHD:
      fallback = mediaSource.HasQuality(Q::res2k) ? Q::res2k : Q::resFullHD;
      break;
    case Q::res3k:
      fallback = Q::res4k;
      break;
    default:
      break;
  }
  return mediaSource.IsOffered(fallback) ? fallback : Q::raw;
}

MediaQualityType MediaQualityHelperService::GetQuality_Video(const MediaSourceData& mediaSource,
                                                             MediaQualityType maxQualiType) {
  if (mediaSource.IsOffered(maxQualiType)) return maxQualiType;
  // The original resolution comes before any neighbour: wanted resHD, with resOrigin and resFullHD
  // offered, gives resOrigin.
  if (mediaSource.IsOffered(MediaQualityType::resOrigin)) return MediaQualityType::resOrigin;

  const auto& order = resQualityOrderVideo;
  // With res4k and resFullHD offered, a wanted res2k starts at resFullHD and takes it; with res4k
  // alone, the downward search runs out and the upward one finds res4k.
  const auto wantedAt = std::find(order.begin(), order.end(), maxQualiType);
  // Downwards from the next lower quality to the last one, resHD included; a wanted quality outside
  // the order walks all of it.
  const auto lower = std::find_if(wantedAt == order.end() ? order.begin() : wantedAt + 1, order.end(),
                                  [&](MediaQualityType q) { return mediaSource.IsOffered(q); });
  if (lower != order.end()) return *lower;
  // Then upwards from the wanted one towards raw.
  if (wantedAt != order.end()) {
    // The iterator steps back before it is read, so the first entry, raw, is still tested and the
    // loop never moves before the array.
    for (auto it = wantedAt + 1; it != order.begin();) {
      --it;
      if (mediaSource.IsOffered(*it)) return *it;
    }
  }
  // Reached when no quality of the order has a URL, raw included.
  Engine::Debug::LogErrorFormat(
      "MediaQualityHelperService.GetQuality_MainMedia() No suitable quality found! sourceId={0}, maxQualiType={1}",
      mediaSource.id, EnumName(maxQualiType));
  return MediaQualityType::raw;
}

MediaQualityType MediaQualityHelperService::GetQuality_Audio(const MediaSourceData* mediaSource) {
  if (!mediaSource) return deviceAudioQuality();
  if (mediaSource->sourceType != MediaSourceType::audio) {
    Engine::Debug::LogError("MediaQualityHelperService.GetQuality_Audio() sourceType is not audio! Check code");
    return MediaQualityType::raw;
  }
  // The other audio types are not tried: a medium with just typeOgg gives raw on a mobile
  // platform.
  return mediaSource->HasQuality(deviceAudioQuality()) ? deviceAudioQuality() : MediaQualityType::raw;
}

// Size and distance are ignored; the hotspot type alone decides.
MediaQualityType MediaQualityHelperService::GetTargetQuality_Hotspot(HotspotType keyWord, int, int, float) {
  switch (keyWord) {
    case HotspotType::imageBox:
      return MediaQualityType::resFullHD;
    case HotspotType::videoBox:
      return MediaQualityType::resHD;
    default:
      return MediaQualityType::raw;
  }
}

}  // namespace Orvanta
