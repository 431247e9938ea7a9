/*
 * Applies one alpha to labels, renderers and mesh buttons in turn, skipping references that
 * resolve to null, so a template may leave entries unset.
 */
#include "hotspots/menu/MenuItemMeshFadeController.hpp"

namespace Orvanta {

void MenuItemMeshFadeController::SetFade(float fadeValue) {
  for (const auto& ref : textArray) {
    if (Engine::TextMesh* label = ref.Get()) label->color.a = fadeValue;
  }
  for (const auto& ref : meshRendererCtrlArray) {
    if (RendererController* rc = ref.Get()) rc->SetAlphaOverride(fadeValue);
  }
  for (const auto& ref : allMeshButton) {
    if (InteractiveMeshButton* button = ref.Get()) button->SetViewAlpha(fadeValue);
  }
}

}  // namespace Orvanta
