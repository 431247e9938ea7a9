#pragma once
// The world-space family of the pager: pages are scene objects that slide between three anchor
// transforms set in the template (the shown place and the two waiting places).
#include <unordered_map>

#include "engine/Object.hpp"
#include "foundation/mesh/RoundCornerQuad.hpp"
#include "hotspots/menu/PagingBase.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"

namespace Orvanta {

class StandardPagingManager : public PagingManagerBase {
 public:
  Engine::TransformRef<> parent;
  Engine::TransformRef<> sourceLeft;
  Engine::TransformRef<> sourceRight;

  Engine::Transform* GetPageParent() override { return parent.Get(); }
  Engine::Transform* GetPageRightTransform() override { return sourceRight.Get(); }
  Engine::Transform* GetPageLeftTransform() override { return sourceLeft.Get(); }
};

// The world-space slider: a row of indicator dots between a previous and a next button on a
// rounded background that grows with the number of pages.
class StandardPagingSlider : public PagingSliderBase {
 public:
  Engine::Ref<InteractiveTriggerBase> nextButton;
  Engine::Ref<InteractiveTriggerBase> previousButton;
  Engine::TransformRef<> indicatorPointParent;
  const Engine::Prefab* indicatorPointTemplate = nullptr;
  Engine::Ref<ZemkoLib::RoundCornerQuad> indicatorBackground;
  float pointDistance = 0.25f;
  float buttonWidth = 0.64f;
  std::unordered_map<Engine::InstanceId, Engine::Ref<RendererController>> rcDict;

  void SetupLeftRightEvent() override;
  Engine::GameObject* CreateNewIndicator() override;
  // Dots centred on the parent, the background W = 2 x buttonWidth + pointDistance x (n + 0.5)
  // wide, the buttons at its ends.
  void RearrangePageIndicator() override;
  // Alpha 1 for the current page's dot, 0.5 for the others.
  void SetIndicatorStatus(Engine::GameObject* indicator, bool active) override;
};

}  // namespace Orvanta
