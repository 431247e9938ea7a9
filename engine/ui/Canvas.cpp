#include "engine/ui/Canvas.hpp"

#include "engine/Application.hpp"
#include "engine/ui/RectTransform.hpp"

namespace Engine {

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode = mode;
  FitToScreen();
}

void Canvas::OnCreate() { FitToScreen(); }

void Canvas::FitToScreen() {
  if (renderMode == RenderMode::WorldSpace) return;
  auto* rt = gameObject()->transformAs<RectTransform>();
  if (!rt) return;
  const DeviceProfile& device = Application::profile();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.f, 0.f};
  rt->anchoredPosition = {0.f, 0.f};
  rt->sizeDelta = {static_cast<float>(device.screenWidth) / scaleFactor, static_cast<float>(device.screenHeight) / scaleFactor};
}

namespace {
template <class F>
void ForEachGroupUp(const GameObject* obj, F&& f) {
  for (const Transform* t = obj ? obj->transform() : nullptr; t; t = t->parent()) {
    for (const CanvasGroup* group : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!group->enabled()) continue;
      if (!f(*group) || group->ignoreParentGroups) return;
    }
  }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* obj) {
  float alpha = 1.f;
  ForEachGroupUp(obj, [&](const CanvasGroup& g) {
    alpha *= g.alpha;
    return true;
  });
  return alpha;
}

bool CanvasGroup::EffectiveInteractable(const GameObject* obj) {
  bool interactable = true;
  ForEachGroupUp(obj, [&](const CanvasGroup& g) {
    interactable = g.interactable;
    return interactable;
  });
  return interactable;
}

}  // namespace Engine
