#pragma once
// Steps that the hotspot kinds share. One size unit of the server's data is 0.1 m for mesh boxes and
// 20 canvas pixels for canvas boxes.
#include "engine/Math.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Orvanta {

class HotspotHelper {
 public:
  static constexpr int UI_SIZE_PER_UNIT = 20;
  static constexpr float MESH_SIZE_PER_UNIT = 0.1f;

  // Saturates at the int range, so that no server value overflows.
  static int CalculateUISize(int value) {
    const std::int64_t size = static_cast<std::int64_t>(value) * UI_SIZE_PER_UNIT;
    return static_cast<int>(std::clamp<std::int64_t>(size, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  static Engine::Vector2 CalculateUISize(Engine::Vector2 value) { return value * static_cast<float>(UI_SIZE_PER_UNIT); }
  static float CalculateMeshSize(float value) { return value * MESH_SIZE_PER_UNIT; }
  static Engine::Vector2 CalculateMeshSize(Engine::Vector2 value) { return value * MESH_SIZE_PER_UNIT; }
};

}  // namespace Orvanta
