#pragma once
// The rectangle of a UI object: anchors (fractions of the parent's rectangle), a pivot (fraction of
// its own), a position of the pivot relative to the anchors and a size added to the anchored area.
//
//   GameObject* bar = UI::CreateUIObject("Bar", canvas->transform());
//   auto* rt = bar->transformAs<RectTransform>();
//   rt->anchorMin = {0, 0};  rt->anchorMax = {0.5f, 1};   // left half of the parent, full height
//
// The local position of the transform follows the layout. The layout pass (LayoutPass::Run, run
// before the UI is drawn) visits every rect transform from the roots down and places each pivot
// where its anchors, its parent's rectangle and its anchored position put it, writing only those
// whose inputs changed since the pass placed them. The setters and ApplyLayout() place this rect
// and its descendants at once. A local position set directly (SetLocalPosition) is kept: the next
// pass takes it over into the anchored position.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/InstanceList.hpp"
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
  // Sets the size (sizeDelta follows from the anchors and the parent's rectangle).
  void SetSizeWithCurrentAnchors(Vector2 size);
  // Fills the parent: anchors at the corners, no extra size, centred.
  void Stretch();

  // The rectangle in local space, relative to the pivot: x and y its lower left corner.
  Rect rect() const;
  // The parent's rectangle, or an empty one at the origin without a rect-transform parent.
  Rect parentRect() const;
  // The parent when it is a rect transform, else null.
  const RectTransform* parentRectTransform() const;
  // Places this rect and its descendants now (z is kept).
  void ApplyLayout();

  // The rectangle's corners, bottom-left, top-left, top-right, bottom-right: in local space, in
  // world space, and in the space of another transform (null: world).
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;
  std::array<Vector3, 4> GetCornersIn(const Transform* space) const;
  void GetWorldCorners(Vector3 (&corners)[4]) const;

 private:
  friend struct LayoutPassAccess;
  // Places this rect given its parent's rectangle; returns its own rectangle.
  Rect Place(const Rect& parent);
  void PlaceSubtree(const Rect& parent);
  // Places this rect once in pass number pass, after its rect-transform ancestors.
  const Rect& PlaceInPass(std::uint64_t pass);
  // Queues the size change for the object's UI behaviours; Flush tells them.
  void NoteResized();
  static void FlushResized();

  // What the last placement used and wrote.
  struct Placed {
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect parent;
    Vector2 written;  // x and y of the local position written
    Rect rect;
  };
  Placed placed_{};
  bool placedValid_ = false;
  std::uint64_t placedInPass_ = 0;
  InstanceList<RectTransform> instances_{this};
  // The parent's type, looked up again when the parent (or the object it belongs to) changes.
  mutable const Transform* castParent_ = nullptr;
  mutable std::int64_t castParentId_ = 0;
  mutable RectTransform* castParentRect_ = nullptr;
};

namespace UI {

// A UI component told when the rectangle of its object changed its size: after the layout pass
// (or a setter, or ApplyLayout) placed it with a width or height other than before, and when it
// is first placed.
class UIBehaviour : public Component {
 public:
  virtual void OnRectTransformDimensionsChange() {}
};

// The layout pass over every rect-transform tree (those under a parent that is not a rect
// transform are roots of their own). Screen canvases are fitted to the device's screen first,
// then the layout groups and content size fitters (Layout.hpp) write the rects they control.
struct LayoutPass {
  static void Run();
  // Only the tree below root (root included).
  static void Run(RectTransform* root);
};

}  // namespace UI
}  // namespace Engine
