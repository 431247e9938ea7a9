#pragma once
// Kinds of media, their projections and the qualities a medium is offered in.
#include "engine/json/Json.hpp"

namespace Orvanta {

// The quality (or, for audio, the file type) of one file of a medium.
enum class MediaQualityType {
  raw,
  thumb,
  resOrigin,
  res4k,
  res3k,
  res2k,
  resFullHD,
  resHD,
  typeWav,
  typeOgg,
  typeMp3,
  typeAac,
};
ORV_JSON_ENUM(MediaQualityType, raw, thumb, resOrigin, res4k, res3k, res2k, resFullHD, resHD, typeWav,
              typeOgg, typeMp3, typeAac)

enum class MediaSourceType { audio, video, image, other };
ORV_JSON_ENUM(MediaSourceType, audio, video, image, other)

enum class MediaViewType { none, sphere, cube };
ORV_JSON_ENUM(MediaViewType, none, sphere, cube)

enum class MediaStereoType { none, topBottom, leftRight };
ORV_JSON_ENUM(MediaStereoType, none, topBottom, leftRight)

}  // namespace Orvanta
