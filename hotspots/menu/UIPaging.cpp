#include "hotspots/menu/UIPaging.hpp"

namespace Orvanta {

void UIPageItem::SetFadeValue(float v) {
  Engine::CanvasGroup* group = canvasGroup.Get();
  if (!group) return;
  group->alpha = v;
  const bool interactable = v >= 0.1f;
  if (group->interactable != interactable) group->interactable = interactable;
}

float UIPageItem::GetFadeValue() {
  const Engine::CanvasGroup* group = canvasGroup.Get();
  return group ? group->alpha : 0.f;
}

}  // namespace Orvanta
