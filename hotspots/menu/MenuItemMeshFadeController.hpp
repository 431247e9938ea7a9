#pragma once
// One alpha for everything visible on a mesh menu item (labels, renderers, mesh buttons), so that
// a whole menu page fades as one. The arrays are filled by the item's template.
#include <vector>

#include "engine/Object.hpp"
#include "engine/text/TextMesh.hpp"
#include "scenes/RendererController.hpp"

namespace Orvanta {

class MenuItemMeshFadeController : public Engine::Component {
 public:
  std::vector<Engine::Ref<Engine::TextMesh>> textArray;
  std::vector<Engine::Ref<RendererController>> meshRendererCtrlArray;

  // Labels keep their colour with alpha v; renderers get alpha override v.
  void SetFade(float fadeValue);
};

}  // namespace Orvanta
