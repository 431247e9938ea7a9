#pragma once
// Keys of the 3D-model hotspot.

namespace Orvanta {

struct ThreeDimConstant {
  // The element type key of the 3D-model box.
  static constexpr const char* KEY_HSType_ThreeDBox = "ThreeDBox";
  // The content-bag key under which the box finds its MeshContentModel.
  static constexpr const char* KEY_ThreeDModelData = "Hotspot_3DModel_Data";
};

}  // namespace Orvanta
