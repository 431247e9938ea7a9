#include "engine/ui/Widgets.hpp"

#include "engine/ui/RectTransform.hpp"

namespace Engine::UI {

GameObject* CreateUIObject(std::string name, Transform* parent) {
  GameObject* go = GameObject::CreateWith<RectTransform>(std::move(name), parent);
  go->transformAs<RectTransform>()->ApplyLayout();
  return go;
}

RectTransform* Graphic::rectTransform() const { return gameObject()->transformAs<RectTransform>(); }

void ProgressBar::SetValue(float newValue) {
  value_ = Math::Clamp01(newValue);
  if (!fillRect) return;
  fillRect->anchorMin = {0.f, 0.f};
  fillRect->anchorMax = {value_, 1.f};
  fillRect->ApplyLayout();
}

}  // namespace Engine::UI
