#pragma once
// The kinds of simple marker elements; the names of the first two are the element type keys of the
// watermark elements.
#include "engine/json/Json.hpp"

namespace Orvanta {

enum class SimpleMarkerType { watermarkText = 0, watermarkSprite = 1, markerImage = 2 };
ORV_JSON_ENUM(SimpleMarkerType, watermarkText, watermarkSprite, markerImage)

}  // namespace Orvanta
