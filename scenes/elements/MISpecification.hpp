#pragma once
// Rules of the interaction engine: which records make elements on this device, the pixels per unit
// of canvas elements by their distance, and the whole part of a size read back from its metres.
#include <string>

#include "content/MediaInteractionDataModel.hpp"

namespace Orvanta {

class MISpecification {
 public:
  // False for "externalLink" on GearVR, OculusGo and OculusQuest, and for "settings" in exhibition
  // mode; true otherwise. Type names are compared exactly.
  static bool CanCreateMIElement(const MediaInteractionDataModel& record);
  // Pixels per unit of a canvas element at the distance (metres).
  static float UICanvasScalerDynamicPPU(float targetDistance);
  // The whole part of value x factor, where value came from a whole server size through a float
  // scale (7 x 0.1f x 10 is 6.9999995 in floats, meant as 7): products within a millionth below
  // a whole number count as that number.
  static int WholePart(float value, float factor);
};

}  // namespace Orvanta
