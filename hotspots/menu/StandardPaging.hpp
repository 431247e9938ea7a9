#pragma once
// The world-space family of the pager: pages are scene objects that slide between three anchor
// transforms set in the template (the shown place and the two waiting places).
#include "engine/Object.hpp"
#include "hotspots/menu/PagingBase.hpp"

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

}  // namespace Orvanta
