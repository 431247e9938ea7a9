#include "engine/ui/RectTransform.hpp"

namespace Engine {

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
  ApplyLayout();
}

Rect RectTransform::parentRect() const {
  if (const auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
  return {};
}

Rect RectTransform::rect() const {
  const Rect pr = parentRect();
  const float width = pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
  const float height = pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
  return {-pivot.x * width, -pivot.y * height, width, height};
}

void RectTransform::ApplyLayout() {
  // The anchors' reference point (the anchors blended by the pivot) plus the anchored position.
  const Rect pr = parentRect();
  Vector3 p = localPosition();
  p.x = pr.x + pr.width * Math::LerpUnclamped(anchorMin.x, anchorMax.x, pivot.x) + anchoredPosition.x;
  p.y = pr.y + pr.height * Math::LerpUnclamped(anchorMin.y, anchorMax.y, pivot.y) + anchoredPosition.y;
  SetLocalPosition(p);
}

}  // namespace Engine
