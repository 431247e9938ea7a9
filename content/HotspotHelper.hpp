#pragma once
// Steps that the hotspot kinds share. One size unit of the server's data is 0.1 m for mesh boxes and
// 20 canvas pixels for canvas boxes; the conversions are used by the root document's conversion too.
//
// The other steps (close button, audio point, content audio, return to the pool) work on the
// interaction engine's objects and are defined by the hotspot layer (hotspots/HotspotHelper.cpp);
// only the hotspot kinds call them.
#include "engine/Math.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Engine {
class GameObject;
class Prefab;
class Task;
class Transform;
}  // namespace Engine

namespace ZemkoLib {
class IRecyclableGameObject;
}

namespace Orvanta {

class AudioPointController;
class InteractiveMeshButton;
struct AudioContentModel;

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

  // A close button from the pool under contentParent (active, reset), with the theme's close
  // picture on the theme's dark shade, at position, sized (size.x, size.y).
  static InteractiveMeshButton* Load_Step_Immediate_CloseButton(const Engine::Prefab* closeButtonTemplate,
                                                                Engine::Transform* contentParent,
                                                                Engine::Vector3 position, Engine::Vector3 size);
  // An audio point from the pool under parentContainer (active, reset), at the origin, strength 0,
  // measuring its strength when strengthCheck is set.
  static AudioPointController* Load_Step_Immediate_AudioPoint(const Engine::Prefab* audioPointTemplate,
                                                              Engine::Transform* parentContainer, bool strengthCheck);
  // Loads the clip into the audio point and waits, two frames at a time, until its load has
  // finished; ends at once without an audio point, and when the audio point goes away.
  static Engine::Task Load_Step_Async_ContentAudio(AudioPointController* audioPoint,
                                                   const AudioContentModel& audioContent);
  // Resets the pooled component and parks its object under the template; nothing without one.
  static void Unload_Universal(ZemkoLib::IRecyclableGameObject* targetRecycle, const Engine::Prefab* prefab,
                               Engine::GameObject* target);
};

}  // namespace Orvanta
