#pragma once
// One alpha for everything visible on a mesh menu item (labels, renderers, mesh buttons), so that
// a whole menu page fades as one. The arrays are filled by the item's template.
#include <vector>

#include "engine/Object.hpp"
#include "engine/text/TextMesh.hpp"
#include "scenes/RendererController.hpp"
#include "scenes/elements/InteractiveTriggers.hpp"
#include "xr/input/RayInputReaction.hpp"

namespace Orvanta {

class MenuItemMeshFadeController : public Engine::Component {
 public:
  std::vector<Engine::Ref<Engine::TextMesh>> textArray;
  std::vector<Engine::Ref<RendererController>> meshRendererCtrlArray;
  std::vector<Engine::Ref<InteractiveMeshButton>> allMeshButton;
  std::vector<Engine::Ref<RayInputReaction>> allRayInput;  // the item's ray targets; the fade leaves them on

  // Labels keep their colour with alpha v; renderers get alpha override v; mesh buttons view alpha v.
  void SetFade(float fadeValue);
};

}  // namespace Orvanta
