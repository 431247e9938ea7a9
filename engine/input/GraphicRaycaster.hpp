#pragma once
// Picks the UI graphics under a pointer. A GraphicRaycaster on a canvas object tests the canvas's
// graphics (Graphic components with raycastTarget, on active objects, enabled) against a ray:
// world-space canvases (and screen-space-camera ones) against a ray in the world, screen overlays
// against a point of the screen.
//
// A graphic is hit where the ray meets the plane of its rect transform inside its rectangle, from
// the front (the side its -z faces; ignoreReversedGraphics off allows the back as well). A canvas
// group whose blocksRaycasts is off makes the graphics below it transparent to rays, up to a group
// below it that has ignoreParentGroups set (which then decides by its own blocksRaycasts).
//
// A graphic below a mask (RectMask2D or Mask) is hit only inside the mask's rectangle.
//
// A canvas nested in another with a raycaster of its own is left to that raycaster.
//
// Hits come front to back: screen overlays first (higher sortingOrder first), then world canvases
// nearest first (at equal distance, higher sortingOrder first); inside one canvas the graphic drawn
// later (later in the hierarchy) comes first.
//
// Screen points are pixels with the origin at the lower left, in the engine's Input space; an
// overlay canvas covers the whole of that screen (stretched from the device's screen size).
#include <limits>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/physics/Ray.hpp"

namespace Engine {
class Canvas;
}

namespace Engine::UI {

class Graphic;

struct GraphicHit {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  Vector3 worldPosition{0, 0, 0};
  float distance = 0;        // along the world ray; 0 on screen overlays
  Vector2 localPosition{0, 0};  // in the graphic's rect transform (its pivot at the origin)
  int sortingOrder = 0;      // the canvas's
  int depth = 0;             // drawing order inside the canvas (later is on top)
  bool overlay = false;      // on a screen overlay canvas
};

class GraphicRaycaster : public Component {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  bool ignoreReversedGraphics = true;

  Canvas* canvas() const;
  // This canvas alone (appends; no order across calls). A world ray is ignored by overlay
  // canvases and a screen point by the others.
  void Raycast(const Ray& worldRay, float maxDistance, std::vector<GraphicHit>& out) const;
  void Raycast(Vector2 screenPoint, std::vector<GraphicHit>& out) const;

  // Every live raycaster: world and screen-camera canvases against the ray. Emptied first; front to
  // back; returns the count.
  static int RaycastAll(const Ray& worldRay, float maxDistance, std::vector<GraphicHit>& out);
  // Overlay canvases at the screen point, then (with rayThroughPoint, the camera's ray through it)
  // the world canvases.
  static int RaycastAll(Vector2 screenPoint, std::vector<GraphicHit>& out, const Ray* rayThroughPoint = nullptr,
                        float maxDistance = kInfinity);
  // Orders hits front to back.
  static void Sort(std::vector<GraphicHit>& hits);

  void OnEnable() final;
  void OnDisable() final;
  ~GraphicRaycaster() override;

 private:
  // A ray in the canvas object's local space.
  void CastInCanvasSpace(const Vector3& origin, const Vector3& dir, float maxDistance, bool overlay,
                         std::vector<GraphicHit>& out) const;
  std::int32_t registryIndex_ = -1;
};

}  // namespace Engine::UI
