#pragma once
// The canvas family of the pager: pages are UI rectangles faded through their canvas group.
#include "engine/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Widgets.hpp"
#include "hotspots/menu/PagingBase.hpp"

namespace Orvanta {

class UIPageItem : public PagingItemBase {
 public:
  Engine::TransformRef<Engine::RectTransform> rectTransform;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;

  Engine::Transform* GetPageTransform() override { return rectTransform.Get(); }
  // Canvas-group alpha v; the page takes input exactly from v = 0.1 up.
  void SetFadeValue(float v) override;
  float GetFadeValue() override;
};

class UIPagingManager : public PagingManagerBase {
 public:
  Engine::TransformRef<Engine::RectTransform> parent;
  Engine::TransformRef<Engine::RectTransform> sourceLeft;
  Engine::TransformRef<Engine::RectTransform> sourceRight;

  Engine::Transform* GetPageParent() override { return parent.Get(); }
  Engine::Transform* GetPageRightTransform() override { return sourceRight.Get(); }
  Engine::Transform* GetPageLeftTransform() override { return sourceLeft.Get(); }
};

// The canvas slider: indicator graphics laid out by their group, between two UI buttons.
class UIPagingSlider : public PagingSliderBase {
 public:
  static constexpr Engine::Color kIndicatorOff{0.5f, 0.5f, 0.5f, 1.f};

  Engine::Ref<Engine::UI::Button> nextButton;
  Engine::Ref<Engine::UI::Button> previousButton;
  const Engine::Prefab* pageIndicatorTemplate = nullptr;  // a UI graphic
  Engine::TransformRef<Engine::RectTransform> pageIndicatorGroup;

  void SetupLeftRightEvent() override;
  Engine::GameObject* CreateNewIndicator() override;
  void RearrangePageIndicator() override {}
  // White for the current page, grey for the others.
  void SetIndicatorStatus(Engine::GameObject* indicator, bool active) override;
};

}  // namespace Orvanta
