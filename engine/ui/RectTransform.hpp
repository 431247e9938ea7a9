#pragma once
// The rectangle of a UI object: anchors (fractions of the parent's rectangle), a pivot (fraction of
// its own), a position of the pivot relative to the anchors and a size added to the anchored area.
//
//   GameObject* bar = UI::CreateUIObject("Bar", canvas->transform());
//   auto* rt = bar->transformAs<RectTransform>();
//   rt->anchorMin = {0, 0};  rt->anchorMax = {0.5f, 1};   // left half of the parent, full height
//
// The local position of the transform follows the layout: every change through the setters, and
// every call of ApplyLayout, places the pivot where the anchors and the anchored position put it.
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace Engine {

class RectTransform : public Transform {
 public:
  explicit RectTransform(GameObject* owner) : Transform(owner) {}

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  void SetAnchorMin(Vector2 v) { anchorMin = v; ApplyLayout(); }
  void SetAnchorMax(Vector2 v) { anchorMax = v; ApplyLayout(); }
  void SetPivot(Vector2 v) { pivot = v; ApplyLayout(); }
  void SetAnchoredPosition(Vector2 v) { anchoredPosition = v; ApplyLayout(); }
  void SetSizeDelta(Vector2 v) { sizeDelta = v; ApplyLayout(); }
  // Fills the parent: anchors at the corners, no extra size, centred.
  void Stretch();

  // The rectangle in local space, relative to the pivot: x and y its lower left corner.
  Rect rect() const;
  // The parent's rectangle, or an empty one at the origin without a rect-transform parent.
  Rect parentRect() const;
  // Writes the layout's pivot position into localPosition (z is kept).
  void ApplyLayout();
};

}  // namespace Engine
