#pragma once
// The canvas family of the pager: pages are UI rectangles faded through their canvas group.
#include "engine/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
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

}  // namespace Orvanta
