#pragma once
// A scroll view: a content rect moved inside a viewport by drags and scroll steps, with inertia,
// and an elastic or hard stop at the content's edges.
//
//   auto* scroll = view->AddComponent<UI::ScrollRect>();
//   scroll->viewport = viewportRect;   // usually with a RectMask2D, so the content is clipped to it
//   scroll->content = contentRect;     // a child of the viewport, often sized by a ContentSizeFitter
//   scroll->horizontal = false;
//
// Positions: normalizedPosition (0, 0) shows the content's lower left corner, (1, 1) its upper
// right; a content smaller than the view along an axis sits where its pivot puts it and counts as
// 0 there. A scroll step of (0, +1) moves one scrollSensitivity towards the content's top (the
// wheel's "up"). onValueChanged carries normalizedPosition whenever the content or view moved.
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;  // null: this object's rect
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;        // seconds the elastic return takes, roughly
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 1.f;
  Event<Vector2> onValueChanged;

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  // Stops any movement at once (inertia and elastic return alike).
  void StopMovement() { velocity_ = {0, 0}; }

  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 1); }
  bool isDragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;

 private:
  struct Box {
    Vector2 min{0, 0}, max{0, 0};
    Vector2 size() const { return max - min; }
    bool operator==(const Box&) const = default;
  };
  RectTransform* viewRect() const;
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void SetNormalizedPositionOnAxis(float value, int axis);
  bool IsActive() const { return isActiveAndEnabled() && content; }

  Box viewBounds_, contentBounds_, prevViewBounds_, prevContentBounds_;
  Vector2 velocity_{0, 0};
  Vector2 prevPosition_{0, 0};
  Vector2 pointerStartLocalCursor_{0, 0};
  Vector2 contentStartPosition_{0, 0};
  bool dragging_ = false;
  bool prevValid_ = false;  // the previous bounds were taken with a content
  bool scrolling_ = false;
};

}  // namespace Engine::UI
